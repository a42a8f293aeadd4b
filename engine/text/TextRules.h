#pragma once

#include <optional>
#include <string>
#include <vector>

// Text is bytes. Blanks are the codes 0x20 and below; only a to z change case.

std::string Trim(const std::string& text);
// Without the trailing blanks only: a catalog pads its names on the right, while a name's
// leading blanks are its own.
std::string TrimRight(const std::string& text);
// Without the leading blanks only.
std::string TrimLeft(const std::string& text);
std::string UpperCase(const std::string& text);
// Equal without regard to the letter case of a to z.
bool SameText(const std::string& a, const std::string& b);
// 1-based position of `needle` in `text`, 0 when absent.
size_t Pos(const std::string& needle, const std::string& text);
// The characters from 1-based position `start`, at most `count` of them; a start below 1
// counts as 1, a count of zero or less gives empty text.
std::string Copy(const std::string& text, long start, long count);
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);
// The lines of a text that ends them with CR LF, a lone CR or a lone LF; a last line
// without an ending counts, an empty one after the last ending does not.
std::vector<std::string> SplitLines(const std::string& text);
// The text on one line: every line break (CR LF, CR or LF) becomes a blank.
std::string OneLine(const std::string& text);
// printf-style formatting of the system's fixed message patterns.
std::string Format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// Splits a text into items by the comma-text rule: blanks and commas separate items, a
// double-quoted item is taken whole (two double quotes inside stand for one), two commas
// with only blanks between them give an empty item, and a comma at the end adds one.
std::vector<std::string> SplitCommaText(const std::string& text);
// The same items, each with whether it was written in double quotes.
struct TCommaTextItem {
  std::string Text;
  bool Quoted = false;
};
std::vector<TCommaTextItem> SplitCommaTextItems(const std::string& text);
// The items as comma text that SplitCommaText reads back the same: joined by commas, each
// that is empty or holds a blank, a comma, a double quote or one of the characters of
// alsoQuoted written in double quotes.
std::string JoinCommaText(const std::vector<std::string>& items, const std::string& alsoQuoted = "");
// The fields of a text between each separator: n separators give n + 1 fields, each as it
// stands (empty ones included).
std::vector<std::string> SplitOn(const std::string& text, char separator);

// Text (UTF-8) as a terminal may print it: without control characters, so that no escape
// sequence in it can move the cursor, retitle the terminal or hide what was printed before.
// Tabs and line feeds stay, a carriage return only right before a line feed; the C1 controls
// (U+0080 to U+009F) go too.
std::string ForTerminal(const std::string& text);

// The bytes of a whole file; nothing when it cannot be opened.
std::optional<std::string> ReadFileBytes(const std::string& path);
