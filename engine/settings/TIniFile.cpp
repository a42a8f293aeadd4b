/*
 * Holds the whole settings file as lines decoded from its byte-order mark. A read finds the first
 * matching section header, then the first matching key before the next header. Each write edits
 * the lines in memory and at once rewrites the whole file through Save, with the mark it was read
 * with. An object keeps the lines read at construction, and its writes save those lines with the
 * change.
 */
#include "TIniFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "EUpdaterError.h"
#include "platform/Platform.h"
#include "text/TextRules.h"
#include "text/Utf8.h"

namespace {

constexpr size_t kMaxValueLength = 2047;

bool IsSectionLine(const std::string& ALine, std::string* AName = nullptr) {
  std::string t = Trim(ALine);
  if (t.empty() || t[0] != '[') return false;
  if (AName) {
    // Without a ']' the name is all the text after '['; text after ']' is ignored, so "[ Backup ]
    // x" gives "Backup".
    size_t close = t.find(']');
    *AName = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  }
  return true;
}

bool SplitKeyLine(const std::string& ALine, std::string& AKey, std::string& AValue) {
  // Only the first '=' splits, so a value may itself hold '='; a line without '=' is never taken
  // for a key.
  size_t eq = ALine.find('=');
  if (eq == std::string::npos) return false;
  AKey = Trim(ALine.substr(0, eq));
  AValue = ALine.substr(eq + 1);
  return true;
}

std::string CleanValue(const std::string& ARaw, bool AKeepQuotes = false) {
  std::string value = Trim(ARaw);
  // Only a matching pair is dropped: "'a" stays as written, and so does a value of one quote
  // character.
  if (!AKeepQuotes && value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
  return value;
}

bool ParseInteger(const std::string& AText, long long& AValue) {
  std::string t = Trim(AText);
  if (t.empty()) return false;
  int base = 10;
  size_t start = 0;
  bool negative = false;
  if (t[0] == '-' || t[0] == '+') {
    negative = t[0] == '-';
    start = 1;
  }
  // The sign comes before the hexadecimal prefix: "-$1F" and "-0x1F" both give -31, strtoll
  // parsing "1F" in base 16.
  if (t.compare(start, 1, "$") == 0) {
    base = 16;
    start += 1;
  } else if (t.size() > start + 1 && t[start] == '0' && (t[start + 1] == 'x' || t[start + 1] == 'X')) {
    base = 16;
    start += 2;
  }
  if (start >= t.size()) return false;
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(t.c_str() + start, &end, base);
  // errno catches overflow, *end refuses trailing text such as "1 a", and end at the start refuses
  // a prefix with no digits after it.
  if (errno != 0 || *end != '\0' || end == t.c_str() + start) return false;
  AValue = negative ? -value : value;
  return true;
}

}  // namespace

TIniFile::TIniFile(std::string AFileName) : FFileName(std::move(AFileName)) {
  std::optional<std::string> bytes = ReadFileBytes(FFileName);
  // With no bytes the object starts with no lines and no mark: reads give defaults, and a write
  // saves only what it writes.
  if (!bytes) return;
  // A file saved by an editor may start with a byte-order mark (UTF-8 or UTF-16): its text
  // is read through it and written back in the same form.
  TDecodedText decoded = DecodeByteOrderMark(*bytes);
  FMark = decoded.Mark;
  FLines = SplitLines(decoded.Text);
}

int TIniFile::FindSection(const std::string& ASection) const {
  std::string name;
  for (size_t i = 0; i < FLines.size(); ++i)
    if (IsSectionLine(FLines[i], &name) && SameText(name, ASection)) return static_cast<int>(i);
  return -1;
}

int TIniFile::FindKey(int AHeader, const std::string& AKey) const {
  std::string key, value;
  // The scan starts past the header and stops at the next header, so a key of a later section with
  // the same name is never found.
  for (size_t i = static_cast<size_t>(AHeader) + 1; i < FLines.size() && !IsSectionLine(FLines[i]); ++i)
    if (SplitKeyLine(FLines[i], key, value) && SameText(key, AKey)) return static_cast<int>(i);
  return -1;
}

std::string TIniFile::ReadString(const std::string& ASection, const std::string& AKey,
                                 const std::string& ADefault) const {
  return Read(ASection, AKey, ADefault, false);
}

std::string TIniFile::ReadQuotedString(const std::string& ASection, const std::string& AKey,
                                       const std::string& ADefault) const {
  return Read(ASection, AKey, ADefault, true);
}

std::string TIniFile::Read(const std::string& ASection, const std::string& AKey,
                           const std::string& ADefault, bool AKeepQuotes) const {
  int header = FindSection(ASection);
  int line = header < 0 ? -1 : FindKey(header, AKey);
  if (line < 0) return ADefault;
  std::string key, value;
  SplitKeyLine(FLines[static_cast<size_t>(line)], key, value);
  return CleanValue(value, AKeepQuotes);
}

bool TIniFile::ReadBool(const std::string& ASection, const std::string& AKey, bool ADefault) const {
  long long value = 0;
  // A missing or empty value fails parsing and gives ADefault; a quoted "1" is unquoted by
  // ReadString before parsing.
  if (!ParseInteger(ReadString(ASection, AKey, ""), value)) return ADefault;
  return value != 0;
}

void TIniFile::WriteString(const std::string& ASection, const std::string& AKey,
                           const std::string& AValue) {
  int header = FindSection(ASection);
  if (header < 0) {
    FLines.push_back("[" + ASection + "]");
    FLines.push_back(AKey + "=" + AValue);
  } else if (int line = FindKey(header, AKey); line >= 0) {
    std::string key, value;
    SplitKeyLine(FLines[static_cast<size_t>(line)], key, value);
    // The key keeps its letter case as written in the file; blanks around it and the old value are
    // dropped.
    FLines[static_cast<size_t>(line)] = key + "=" + AValue;
  } else {
    // After the section's last non-blank line, so a blank line before the next section stays.
    size_t end = static_cast<size_t>(header) + 1;
    while (end < FLines.size() && !IsSectionLine(FLines[end])) ++end;
    while (end > static_cast<size_t>(header) + 1 && Trim(FLines[end - 1]).empty()) --end;
    // Example: lines "[A]", "x=1", "", "[B]" and a new key y for A: end stops at 3 ("[B]"), backs
    // to 2 over the blank, so y goes in at 2, before the blank line.
    FLines.insert(FLines.begin() + static_cast<long>(end), AKey + "=" + AValue);
  }
  Save();
}

void TIniFile::WriteBool(const std::string& ASection, const std::string& AKey, bool AValue) {
  WriteString(ASection, AKey, AValue ? "1" : "0");
}

void TIniFile::Save() const {
  // Written beside the file and renamed over it, so a crash never leaves half a file.
  std::string text;
  // Every line gets CRLF, whatever the file used before, including the last one.
  for (const auto& line : FLines) text += line + "\r\n";
  try {
    platform::ReplaceFile(FFileName, EncodeWithByteOrderMark(text, FMark));
  } catch (const std::runtime_error&) {
    // The settings' own message, as a caller reports it.
    throw EUpdaterError("Unable to write to " + FFileName);
  }
}
