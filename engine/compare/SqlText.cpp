#include "compare/SqlText.h"

#include "script/SqlNames.h"
#include "script/SqlScanner.h"
#include "text/TextRules.h"
#include "text/Utf8.h"

std::string JoinItems(const std::vector<std::string>& AItems, const std::string& ASeparator) {
  std::string joined;
  for (size_t i = 0; i < AItems.size(); ++i) {
    if (i > 0) joined += (EndsOpen(joined) ? "\n" : "") + ASeparator;
    joined += AItems[i];
  }
  return joined;
}

std::string Close(const std::string& AText, const std::string& AClosing) {
  return AText + (EndsOpen(AText) ? "\n" : "") + AClosing;
}

std::string StoredBytesLiteral(const std::string& ABytes) {
  if (IsValidUtf8(ABytes)) return QuoteLiteral(ABytes);
  std::string hex;
  for (unsigned char c : ABytes) hex += Format("%02X", c);
  return "x'" + hex + "'";
}
