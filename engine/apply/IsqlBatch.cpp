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

std::vector<std::string> SplitIsqlOutput(const std::string& ABytes) {
  return SplitLines(DecodeByteOrderMark(ABytes).Text);
}
