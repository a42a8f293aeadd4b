#include "apply/IsqlBatch.h"

#include "text/TextRules.h"
#include "text/Utf8.h"

std::string BlockMarker(const std::string& ANonce, int AIndex) {
  return Format("QARN_BLOCO_%d_%s", AIndex + 1, ANonce.c_str());
}

TStringList BuildIsqlInput(const TStrings& ABlocks, const std::string& ANonce) {
  TStringList lines;
  lines.Add("SET TERM ^ ;");
  lines.Add("SET HEADING OFF^");
  int index = 0;
  for (int i = 0; i < ABlocks.Count(); ++i) {
    std::string block = ABlocks.Get(i);
    std::string trimmed = Trim(block);
    if (trimmed.empty()) continue;
    lines.Add(block);
    if (trimmed.back() != '^') lines.Add("^");
    lines.Add("SELECT '" + BlockMarker(ANonce, index++) + "' FROM RDB$DATABASE^");
  }
  lines.Add("SET TERM ; ^");
  return lines;
}

bool TIsqlBlockOutcome::Failed() const {
  if (!Reached) return true;
  for (const auto& message : Messages)
    if (Pos("Statement failed", message) > 0 || Pos("SQL error code", message) > 0) return true;
  bool warned = false;
  for (const auto& message : Messages) warned = warned || Pos("WARNING", UpperCase(message)) > 0;
  return !Messages.empty() && !warned;
}

std::vector<TIsqlBlockOutcome> ReadIsqlOutcome(const std::vector<std::string>& ALines,
                                               int ABlockCount, const std::string& ANonce) {
  std::vector<TIsqlBlockOutcome> blocks(static_cast<size_t>(ABlockCount));
  size_t current = 0;
  for (const auto& line : ALines) {
    std::string trimmed = Trim(line);
    if (trimmed.empty()) continue;
    // isql runs the blocks in order, so the next marker can only be the current block's.
    if (current < blocks.size() && trimmed == BlockMarker(ANonce, static_cast<int>(current))) {
      blocks[current++].Reached = true;
      continue;
    }
    if (current < blocks.size())
      blocks[current].Messages.push_back(line);
    else if (!blocks.empty())
      blocks.back().Messages.push_back(line);
  }
  return blocks;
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
