/*
 * Rewrites ":name" parameters as "?" markers in one pass over the SQL text, recording each name
 * upper-cased in order; quoted runs and comments are copied as they are, so colons inside them are
 * never taken as parameters.
 */
#include "NamedParams.h"

#include <cctype>

namespace fb {

namespace {

bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// Copies a quoted run (literal or identifier) starting at `i`; doubled quotes stay inside.
size_t CopyQuoted(const std::string& sql, size_t i, std::string& out) {
  // The opening character, ' or ", is the quote that closes the run.
  char quote = sql[i];
  out += sql[i++];
  while (i < sql.size()) {
    out += sql[i];
    if (sql[i] == quote) {
      // A doubled quote is an escaped quote: both characters are copied and the run goes on.
      if (i + 1 < sql.size() && sql[i + 1] == quote) {
        out += sql[++i];
      } else {
        return i + 1;
      }
    }
    ++i;
  }
  // An unterminated run copies everything to the end of the text.
  return i;
}

}  // namespace

TTranslatedSQL TranslateNamedParams(const std::string& sql) {
  TTranslatedSQL result;
  std::string& out = result.Text;
  size_t i = 0;
  while (i < sql.size()) {
    char c = sql[i];
    if (c == '\'' || c == '"') {
      i = CopyQuoted(sql, i, out);
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      size_t end = sql.find('\n', i);
      end = end == std::string::npos ? sql.size() : end;
      out.append(sql, i, end - i);
      i = end;
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      // An unclosed block comment takes the rest of the text.
      size_t end = sql.find("*/", i + 2);
      end = end == std::string::npos ? sql.size() : end + 2;
      out.append(sql, i, end - i);
      i = end;
    } else if (c == ':' && i + 1 < sql.size() && IsNameChar(sql[i + 1])) {
      size_t end = i + 1;
      while (end < sql.size() && IsNameChar(sql[end])) ++end;
      // For example, "where id = :id" gives "where id = ?" and the name "ID".
      std::string name = sql.substr(i + 1, end - i - 1);
      // Only ASCII letters are upper-cased; other bytes of the name stay as they are.
      for (auto& ch : name)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
      result.Names.push_back(name);
      out += '?';
      i = end;
    } else {
      out += c;
      ++i;
    }
  }
  return result;
}

}  // namespace fb
