#pragma once

#include <string>

// True for a character that can belong to an unquoted word (a name, a keyword, a number).
inline bool IsSqlWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

// Follows SQL text character by character and knows, at every point, whether it stands in
// code, in a string literal ('...', '' inside; or Firebird's q'{...}', q'[...]', q'(...)',
// q'<...>' and q'x...x' for any other x, in which a quote is not special), in a delimited
// identifier ("...", "" inside), in a block comment or in a line comment (-- to the end of
// the line). Text may be fed in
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
  // Ends the current piece: a line comment ends with it, and the next piece starts a line.
  void EndPiece() {
    if (FState == TState::LineComment) FState = TState::Code;
    FPrevious = '\n';  // a piece ends a line
  }

  TState State() const { return FState; }
  void Reset() {
    FState = TState::Code;
    FQuoteClose = 0;
    FPrevious = ' ';
  }

 private:
  // The character that, followed by a quote, closes a q-literal opened by `open`.
  static char QuoteClose(char open) {
    switch (open) {
      case '(': return ')';
      case '[': return ']';
      case '{': return '}';
      case '<': return '>';
      default: return open;
    }
  }

  TState FState = TState::Code;
  char FQuoteClose = 0;  // in a q-literal: the character that ends it before its quote
  char FPrevious = ' ';  // the character before the current one, across pieces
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
  for (size_t i = 0; i < n; FPrevious = text[i++]) {
    char c = text[i];
    char next = i + 1 < n ? text[i + 1] : '\0';
    switch (FState) {
      case TState::Code:
        if ((c == 'q' || c == 'Q') && next == '\'' && i + 2 < n && !IsSqlWordChar(FPrevious)) {
          FState = TState::Literal;
          FQuoteClose = QuoteClose(text[i + 2]);
          onChar(i, c, FState);
          onChar(i + 1, next, FState);
          onChar(i + 2, text[i + 2], FState);
          i += 2;
          continue;
        }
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
        if (FQuoteClose != 0) {
          onChar(i, c, FState);
          if (c == FQuoteClose && next == '\'') {
            onChar(++i, next, FState);
            FState = TState::Code;
            FQuoteClose = 0;
          }
          break;
        }
        [[fallthrough]];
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
