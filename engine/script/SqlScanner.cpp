/*
 * Helpers that each run a fresh TSqlScanner over the whole text as a single piece. A line comment
 * ends only at a CR or LF inside that text, and EndsOpen does not count an unclosed block comment
 * as open.
 */
#include "script/SqlScanner.h"

#include "text/TextRules.h"

bool EndsOpen(const std::string& text) {
  TSqlScanner scanner;
  scanner.Feed(text, [](size_t, char, TSqlScanner::TState) {});
  auto state = scanner.State();
  return state == TSqlScanner::TState::LineComment || state == TSqlScanner::TState::Literal ||
         state == TSqlScanner::TState::Identifier;
}

std::string JoinSql(const std::string& first, const std::string& second) {
  return first + (EndsOpen(first) ? "\n" : " ") + second;
}

std::string WithoutCodeSemicolons(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  TSqlScanner scanner;
  scanner.Feed(text, [&](size_t, char c, TSqlScanner::TState state) {
    if (!(c == ';' && state == TSqlScanner::TState::Code)) result += c;
  });
  return result;
}

bool IsOnlyCommentsAndBlanks(const std::string& text) {
  bool onlyComments = true;
  TSqlScanner scanner;
  scanner.Feed(text, [&](size_t, char c, TSqlScanner::TState state) {
    bool commented =
        state == TSqlScanner::TState::BlockComment || state == TSqlScanner::TState::LineComment;
    // Every byte up to 0x20, control characters included, counts as a blank, so an empty text
    // gives true.
    if (!commented && static_cast<unsigned char>(c) > 0x20) onlyComments = false;
  });
  return onlyComments;
}
