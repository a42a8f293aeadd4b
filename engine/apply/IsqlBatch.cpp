#include "apply/IsqlBatch.h"

#include "text/TextRules.h"
#include "text/Utf8.h"

TStringList BuildIsqlInput(const TStrings& ABlocks) {
  TStringList lines;
  lines.Add("SET TERM ^ ;");
  for (int i = 0; i < ABlocks.Count(); ++i) {
    std::string block = ABlocks.Get(i);
    std::string trimmed = Trim(block);
    if (trimmed.empty()) continue;
    lines.Add(block);
    if (trimmed.back() != '^') lines.Add("^");
  }
  lines.Add("SET TERM ; ^");
  return lines;
}

bool IsServerDatabaseName(const std::string& ADatabaseName) {
  std::string name = Trim(ADatabaseName);
  if (name.rfind("\\\\", 0) == 0) return true;
  if (name.find("://") != std::string::npos) return true;
  size_t colon = name.find(':');
  // "C:\..." is a drive letter; a colon further on ends a server part.
  return colon != std::string::npos && colon >= 2;
}

namespace {

std::string Utf16ToUtf8(const std::string& bytes, bool bigEndian) {
  std::string out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    auto b0 = static_cast<unsigned char>(bytes[i]), b1 = static_cast<unsigned char>(bytes[i + 1]);
    unsigned unit = bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
    if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
      auto c0 = static_cast<unsigned char>(bytes[i + 2]), c1 = static_cast<unsigned char>(bytes[i + 3]);
      unsigned low = bigEndian ? (c0 << 8 | c1) : (c1 << 8 | c0);
      if (low >= 0xDC00 && low < 0xE000) {
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, unit);
  }
  return out;
}

}  // namespace

std::vector<std::string> SplitIsqlOutput(const std::string& ABytes) {
  std::string text = ABytes;
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
    text = text.substr(3);
  } else if (text.rfind("\xFF\xFE", 0) == 0) {
    text = Utf16ToUtf8(text.substr(2), false);
  } else if (text.rfind("\xFE\xFF", 0) == 0) {
    text = Utf16ToUtf8(text.substr(2), true);
  }
  return SplitLines(text);
}
