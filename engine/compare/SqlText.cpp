/*
 * Puts SQL text together from pieces so that a piece ending inside an open comment or literal
 * never swallows what follows it, and builds column statements and byte literals.
 */
#include "compare/SqlText.h"

#include "script/SqlNames.h"
#include "script/SqlScanner.h"
#include "text/TextRules.h"
#include "text/Utf8.h"

std::string JoinItems(const std::vector<std::string>& AItems, const std::string& ASeparator) {
  std::string joined;
  for (size_t i = 0; i < AItems.size(); ++i) {
    // Only a separator gets the newline, and only when the text so far ends open, so items "A" and
    // "B" join as "A, B".
    if (i > 0) joined += (EndsOpen(joined) ? "\n" : "") + ASeparator;
    joined += AItems[i];
  }
  return joined;
}

std::string Close(const std::string& AText, const std::string& AClosing) {
  return AText + (EndsOpen(AText) ? "\n" : "") + AClosing;
}

std::string AlterColumn(const std::string& ATable, const std::string& AColumn) {
  return "ALTER TABLE " + QuoteIdentifier(ATable) + " ALTER " + QuoteIdentifier(AColumn);
}

std::string ComputedAlter(const std::string& ATable, const std::string& AColumn,
                          const std::string& AType, const std::string& ASource) {
  return AlterColumn(ATable, AColumn) + (AType.empty() ? "" : " TYPE " + AType) + " COMPUTED BY " +
         ASource;
}

std::string ComputedStub(const std::string& AColumn, const std::string& AType,
                         const std::string& ACollation) {
  // Without a collation the type follows the column name; with one, the type goes inside a CAST.
  if (ACollation.empty()) return QuoteIdentifier(AColumn) + " " + AType + " COMPUTED BY (NULL)";
  return QuoteIdentifier(AColumn) + " COMPUTED BY (CAST(NULL AS " + AType + ")" + ACollation + ")";
}

std::string StoredBytesLiteral(const std::string& ABytes) {
  if (IsValidUtf8(ABytes)) return QuoteLiteral(ABytes);
  std::string hex;
  // Each byte becomes two uppercase hex digits, so the invalid UTF-8 bytes 0xC3 0x28 give x'C328'.
  for (unsigned char c : ABytes) hex += Format("%02X", c);
  return "x'" + hex + "'";
}
