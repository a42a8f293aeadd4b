#include "ScriptSummary.h"

#include <algorithm>
#include <cctype>

#include "script/ScriptReader.h"
#include "text/TextRules.h"

namespace {

// The words that say what a statement does: the verb, the modifiers after it and the kind
// of object ("CREATE TABLE", "CREATE OR ALTER PROCEDURE", "CREATE UNIQUE INDEX", "COMMENT ON
// COLUMN").
std::string Kind(const std::string& AText) {
  static const std::vector<std::string> kModifiers = {
      "OR", "ALTER", "UNIQUE", "ASC", "ASCENDING", "DESC", "DESCENDING", "GLOBAL", "TEMPORARY", "ON"};
  auto isModifier = [](const std::string& AWord) {
    return std::find(kModifiers.begin(), kModifiers.end(), AWord) != kModifiers.end();
  };
  // The text after the leading blanks and comments (block markers among them).
  size_t at = 0;
  for (;;) {
    while (at < AText.size() && static_cast<unsigned char>(AText[at]) <= ' ') ++at;
    if (AText.compare(at, 2, "/*") == 0) {
      const size_t end = AText.find("*/", at + 2);
      at = end == std::string::npos ? AText.size() : end + 2;
    } else if (AText.compare(at, 2, "--") == 0) {
      const size_t end = AText.find('\n', at);
      at = end == std::string::npos ? AText.size() : end + 1;
    } else {
      break;
    }
  }
  const std::string text = AText.substr(at);
  std::string kind, word;
  for (char c : text + " ") {
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      word += c;
      continue;
    }
    if (word.empty()) break;
    const bool verb = kind.empty();
    kind += (verb ? "" : " ") + UpperCase(word);
    if (!verb && !isModifier(UpperCase(word))) break;
    word.clear();
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
  }
  return kind.empty() ? "?" : kind;
}

void Count(TScriptSummary::TKindCounts& AKinds, const std::string& AKind) {
  for (auto& [kind, count] : AKinds)
    if (kind == AKind) {
      ++count;
      return;
    }
  AKinds.emplace_back(AKind, 1);
}

std::string KindList(const TScriptSummary::TKindCounts& AKinds) {
  std::string list;
  for (const auto& [kind, count] : AKinds)
    list += (list.empty() ? "" : ", ") + std::to_string(count) + " " + kind;
  return list;
}

}  // namespace

TScriptSummary SummarizeScript(const TStrings& AScript) {
  TScriptSummary summary;
  TScriptReader reader(
      [&](const std::string& statement) {
        ++summary.Statements;
        Count(summary.StatementKinds, Kind(statement));
      },
      [&](const std::string&, const std::string&) { ++summary.Unreadable; },
      [&](const std::string& block) {
        ++summary.Blocks;
        Count(summary.BlockKinds, Kind(block));
      });
  for (int i = 0; i < AScript.Count(); ++i) reader.ReadLine(AScript.Get(i));
  reader.Finish();
  return summary;
}

std::string PreviewSummaryLine(const TScriptSummary& ASummary, int AWarnings, int AFailures) {
  std::string line = "Visualizacao: o script faria ";
  if (ASummary.Statements == 0 && ASummary.Blocks == 0) {
    line = "Visualizacao: o script nao faria nada";
  } else {
    line += Format("%d comando(s) DDL", ASummary.Statements);
    if (ASummary.Statements > 0) line += " (" + KindList(ASummary.StatementKinds) + ")";
    line += Format(" e %d bloco(s) PSQL", ASummary.Blocks);
    if (ASummary.Blocks > 0) line += " (" + KindList(ASummary.BlockKinds) + ")";
  }
  line += Format("; %d aviso(s)", AWarnings);
  const int failures = AFailures + ASummary.Unreadable;
  if (failures > 0) line += Format(", %d falha(s)", failures);
  return line + ". Nada foi aplicado.";
}
