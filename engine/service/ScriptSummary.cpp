/*
 * Summarizes an update script without running anything. Each statement and PSQL block the script
 * reader yields is counted and sorted by its leading keywords, with the tallies for each kind kept
 * in the order they first appear. The preview's closing lines are then built from those tallies,
 * plus the warnings and failures the caller passes in.
 */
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
  static const std::vector<std::string> kModifiers = {"OR",        "ALTER", "UNIQUE",     "ASC",
                                                      "ASCENDING", "DESC",  "DESCENDING", "GLOBAL",
                                                      "TEMPORARY", "ON"};
  auto isModifier = [](const std::string& AWord) {
    return std::find(kModifiers.begin(), kModifiers.end(), AWord) != kModifiers.end();
  };
  // The text after the leading blanks and comments (block markers among them).
  size_t at = 0;
  // Skips blanks, block comments and line comments in any order until other text starts; an
  // unclosed comment consumes the rest.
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
  // The trailing space closes the last word. The verb is always taken, modifiers extend the kind,
  // and the first other word ends it. For example, "CREATE UNIQUE INDEX IDX" gives "CREATE UNIQUE
  // INDEX". A word ended by anything but a blank, or two blanks in a row, also ends the kind.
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
  // Text that does not begin with a letter or underscore has no kind and is tallied as "?".
  return kind.empty() ? "?" : kind;
}

// A linear search keeps kinds in first-seen order; a new kind enters with a count of 1.
void Count(TScriptSummary::TKindCounts& AKinds, const std::string& AKind) {
  for (auto& [kind, count] : AKinds)
    if (kind == AKind) {
      ++count;
      return;
    }
  AKinds.emplace_back(AKind, 1);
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

std::vector<std::string> PreviewSummary(const TScriptSummary& ASummary, int AWarnings,
                                        int AFailures) {
  std::vector<std::string> lines = {"Visualizacao do script (nada foi aplicado):"};
  for (const auto& [kind, count] : ASummary.StatementKinds)
    lines.push_back(Format("  -> %d %s", count, kind.c_str()));
  for (const auto& [kind, count] : ASummary.BlockKinds)
    lines.push_back(Format("  -> %d %s (PSQL)", count, kind.c_str()));
  std::string totals = ASummary.Statements == 0 && ASummary.Blocks == 0
                           ? "O script nao faria nada"
                           : Format("O script faria %d comando(s) DDL e %d bloco(s) PSQL",
                                    ASummary.Statements, ASummary.Blocks);
  totals += Format("; %d aviso(s)", AWarnings);
  // Text the reader could not read counts as a failure. Failures are named only when there are
  // some, while warnings always are; for example, an empty script with 2 warnings ends "O script
  // nao faria nada; 2 aviso(s).".
  const int failures = AFailures + ASummary.Unreadable;
  if (failures > 0) totals += Format(", %d falha(s)", failures);
  lines.push_back(totals + ".");
  return lines;
}
