#pragma once

#include <string>

// Follows SQL text character by character and knows, at every point, whether it stands in
// code, in a string literal ('...', '' inside), in a delimited identifier ("...", "" inside),
// in a block comment or in a line comment (-- to the end of the line). Text may be fed in
// pieces: the state carries over, except that a line comment ends with its piece, since
// each piece is one line of a script.
class TSqlScanner {
 public:
  enum class TState { Code, Literal, Identifier, BlockComment, LineComment };

  // Calls onChar(index, c, state) for every character of `text`, with the state that holds
  // for that character (the quotes and comment marks count as part of what they open or
  // close).
  template <class OnChar>
  void Feed(const std::string& text, OnChar onChar);
  // Ends the current piece: a line comment ends with it.
  void EndPiece() {
    if (FState == TState::LineComment) FState = TState::Code;
  }

  TState State() const { return FState; }
  void Reset() { FState = TState::Code; }

 private:
  TState FState = TState::Code;
};

// True when `text`, read from the start, ends inside a line comment, a literal or a delimited
// identifier: then whatever is joined after it must start on a new line, or it would be
// swallowed.
bool EndsOpen(const std::string& text);

// `first` and `second` joined by a blank, or by a line break when `first` ends open.
std::string JoinSql(const std::string& first, const std::string& second);

// The text without its ";" that stand in code (those in literals, identifiers and comments
// stay).
std::string WithoutCodeSemicolons(const std::string& text);

// True when the text holds nothing but blanks and comments.
bool IsOnlyCommentsAndBlanks(const std::string& text);

template <class OnChar>
void TSqlScanner::Feed(const std::string& text, OnChar onChar) {
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    char c = text[i];
    char next = i + 1 < n ? text[i + 1] : '\0';
    switch (FState) {
      case TState::Code:
        if (c == '\'') {
          FState = TState::Literal;
        } else if (c == '"') {
          FState = TState::Identifier;
        } else if (c == '/' && next == '*') {
          FState = TState::BlockComment;
          onChar(i, c, FState);
          onChar(++i, next, FState);
          continue;
        } else if (c == '-' && next == '-') {
          FState = TState::LineComment;
        }
        onChar(i, c, FState);
        break;
      case TState::Literal:
      case TState::Identifier: {
        onChar(i, c, FState);
        // A doubled quote closes and reopens: the net effect is the same.
        if (c == (FState == TState::Literal ? '\'' : '"')) FState = TState::Code;
        break;
      }
      case TState::BlockComment:
        onChar(i, c, FState);
        if (c == '*' && next == '/') {
          onChar(++i, next, FState);
          FState = TState::Code;
        }
        break;
      case TState::LineComment:
        onChar(i, c, FState);
        if (c == '\n' || c == '\r') FState = TState::Code;
        break;
    }
  }
}
