/*
 * Byte-wise text helpers: trimming, a-to-z case folding, 1-based positions and copies, splitting
 * and joining of lines, fields and comma text, printf formatting and terminal filtering. Most
 * treat text as plain bytes, and ForTerminal alone looks at UTF-8 pairs.
 */
#include "TextRules.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {
// The cast makes bytes from 0x80 up count as text, not blanks, whether char is signed or not.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }
char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

std::string Trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string TrimRight(const std::string& text) {
  size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  return text.substr(0, end);
}

std::string TrimLeft(const std::string& text) {
  size_t begin = 0;
  while (begin < text.size() && IsBlank(text[begin])) ++begin;
  return text.substr(begin);
}

std::string UpperCase(const std::string& text) {
  std::string result = text;
  for (auto& c : result) c = UpperChar(c);
  return result;
}

bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  return true;
}

size_t Pos(const std::string& needle, const std::string& text) {
  size_t p = text.find(needle);
  // Shifts the 0-based find result by one, so that 0 can mean absent.
  return p == std::string::npos ? 0 : p + 1;
}

std::string Copy(const std::string& text, long start, long count) {
  if (start < 1) start = 1;
  // Copy("ABCDE", 0, 2) gives "AB", and Copy("ABC", 4, 1) gives empty text. substr clamps a count
  // that runs past the end.
  if (count <= 0 || static_cast<size_t>(start) > text.size()) return {};
  return text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count));
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  // The search resumes after the inserted text, so a replacement that contains `from` is not
  // replaced again: ReplaceAll("aa", "a", "aa") gives "aaaa".
  for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
    text.replace(p, from.size(), to);
  return text;
}

std::string Format(const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  va_list copy;
  // The measuring vsnprintf consumes the list it is given, so it gets a copy and the writing pass
  // reads the untouched original.
  va_copy(copy, args);
  int size = std::vsnprintf(nullptr, 0, pattern, copy);
  va_end(copy);
  std::string result(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  // The buffer size counts the terminating null, which lands in the string's own terminator slot.
  // A negative size, an encoding error, gives empty text.
  if (size > 0) std::vsnprintf(result.data(), result.size() + 1, pattern, args);
  va_end(args);
  return result;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      // CR LF is one ending: "a\r\nb\n" gives "a" and "b", while "a\n\nb" gives "a", an empty line
      // and "b".
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<TCommaTextItem> SplitCommaTextItems(const std::string& text) {
  std::vector<TCommaTextItem> items;
  size_t i = 0, n = text.size();
  while (i < n && IsBlank(text[i])) ++i;
  if (i >= n) return items;
  for (;;) {
    TCommaTextItem item;
    if (text[i] == '"') {
      item.Quoted = true;
      ++i;
      while (i < n) {
        if (text[i] == '"') {
          // Inside quotes two double quotes stand for one, and a quote left open takes the rest of
          // the text.
          if (i + 1 < n && text[i + 1] == '"') {
            item.Text += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item.Text += text[i++];
      }
    } else {
      while (i < n && !IsBlank(text[i]) && text[i] != ',') item.Text += text[i++];
    }
    items.push_back(item);
    while (i < n && IsBlank(text[i])) ++i;
    if (i >= n) break;
    // Without a comma, the next item simply follows after the blanks. A comma is consumed with its
    // blanks, and if another comma comes next the following pass reads an empty unquoted item.
    // Tracing ` a, "b""c" ,` gives a, b"c and a final empty item.
    if (text[i] == ',') {
      ++i;
      while (i < n && IsBlank(text[i])) ++i;
      if (i >= n) {
        items.emplace_back();
        break;
      }
    }
  }
  return items;
}

std::vector<std::string> SplitCommaText(const std::string& text) {
  std::vector<std::string> items;
  for (auto& item : SplitCommaTextItems(text)) items.push_back(std::move(item.Text));
  return items;
}

std::string JoinCommaText(const std::vector<std::string>& items, const std::string& alsoQuoted) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string& item = items[i];
    // An empty item is quoted so that it reads back as an item instead of vanishing.
    bool quote = item.empty();
    for (char c : item)
      quote = quote || IsBlank(c) || c == ',' || c == '"' || alsoQuoted.find(c) != std::string::npos;
    if (i > 0) text += ',';
    text += quote ? "\"" + ReplaceAll(item, "\"", "\"\"") + "\"" : item;
  }
  return text;
}

std::string OneLine(const std::string& text) {
  // CR LF is replaced first, so it becomes one blank and not two.
  return ReplaceAll(ReplaceAll(ReplaceAll(text, "\r\n", " "), "\n", " "), "\r", " ");
}

std::vector<std::string> SplitOn(const std::string& text, char separator) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    fields.push_back(
        text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

std::string ForTerminal(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    // A CR is kept only when the next byte is LF. DEL and the other codes below 0x20 are dropped,
    // while bytes from 0x80 up pass unless they form a C1 pair.
    if (c == '\t' || c == '\n' || (c == '\r' && next == '\n')) {
      shown += text[i];
    } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
      ++i;  // a C1 control, two bytes in UTF-8
    } else if (c >= 0x20 && c != 0x7F) {
      shown += text[i];
    }
  }
  return shown;
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}
