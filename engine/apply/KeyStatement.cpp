/*
 * Splits a statement into tokens outside literals and comments, using the SQL scanner's
 * per-character states. From those tokens it reads the table named after ALTER TABLE and the key's
 * columns from the first parenthesised text, and it decides whether the statement adds a primary,
 * foreign or unique key.
 */
#include "apply/KeyStatement.h"

#include "script/SqlNames.h"
#include "script/SqlScanner.h"
#include "text/TextRules.h"

namespace {

// The words and delimited identifiers of a statement, outside literals and comments;
// punctuation comes as one-character tokens.
std::vector<std::string> Tokens(const std::string& ASql) {
  std::vector<std::string> tokens;
  std::string current;
  bool inIdentifier = false;
  auto flush = [&] {
    if (!current.empty()) tokens.push_back(current);
    current.clear();
  };
  TSqlScanner scanner;
  scanner.Feed(ASql, [&](size_t, char c, TSqlScanner::TState state) {
    using TState = TSqlScanner::TState;
    if (state == TState::Identifier) {
      if (!inIdentifier) flush();
      inIdentifier = true;
      current += c;
      return;
    }
    if (inIdentifier) {  // the closing quote came in code state only if it was doubled
      inIdentifier = false;
      flush();
    }
    if (state != TState::Code) {
      flush();
      return;
    }
    if (IsSqlWordChar(c)) {
      current += c;
    } else {
      flush();
      // Bytes at or below 0x20, such as blanks and control characters, only separate tokens. Any
      // other byte that is not a word character becomes a token of its own, such as "(" or ",".
      if (static_cast<unsigned char>(c) > 0x20) tokens.emplace_back(1, c);
    }
  });
  flush();
  return tokens;
}

}  // namespace

TKeyStatement ParseKeyStatement(const std::string& AStatement) {
  TKeyStatement key;
  std::vector<std::string> tokens = Tokens(AStatement);
  if (tokens.size() >= 3 && SameText(tokens[0], "ALTER") && SameText(tokens[1], "TABLE")) {
    key.TableText = tokens[2];
    key.Table = IdentifierName(tokens[2]);
  }
  key.ColumnsText = Trim(FirstParenthesised(AStatement));
  // The parenthesised text is tokenised on its own, so commas separate the columns: "ID, NAME"
  // gives ID and NAME.
  for (const auto& token : Tokens(key.ColumnsText))
    if (token != ",") key.Columns.push_back(IdentifierName(token));
  return key;
}

bool IsKeyStatement(const std::string& AStatement) {
  std::vector<std::string> tokens = Tokens(AStatement);
  for (size_t i = 0; i + 1 < tokens.size(); ++i)
    if ((SameText(tokens[i], "PRIMARY") || SameText(tokens[i], "FOREIGN")) &&
        SameText(tokens[i + 1], "KEY"))
      return true;
  // ALTER TABLE t ADD [CONSTRAINT name] UNIQUE (...)
  if (tokens.size() >= 5 && SameText(tokens[0], "ALTER") && SameText(tokens[1], "TABLE") && SameText(tokens[3], "ADD")) {
    // A "CONSTRAINT name" clause pushes UNIQUE two tokens later: in ALTER TABLE T ADD CONSTRAINT
    // UQ UNIQUE, UNIQUE is at index 6, not 4.
    size_t at = SameText(tokens[4], "CONSTRAINT") ? 6 : 4;
    return at < tokens.size() && SameText(tokens[at], "UNIQUE");
  }
  return false;
}
