#pragma once

#include <string>
#include <vector>

#include "text/Utf8.h"

// A settings file with the rules of the Windows profile functions: section and key names
// without regard to letter case; the first of duplicate sections or keys wins; values
// trimmed, one pair of enclosing single or double quotes dropped, cut to 2047 characters.
// A write replaces the key's value in place or adds the key at the end of its section
// (the section at the end of the file), keeps every other line as it was, and replaces
// the file atomically. A missing file reads as empty.
class TIniFile {
 public:
  explicit TIniFile(std::string AFileName);

  const std::string& FileName() const { return FFileName; }
  std::string ReadString(const std::string& ASection, const std::string& AKey,
                         const std::string& ADefault) const;
  // The value as written, enclosing quotes kept (trimmed and cut all the same).
  std::string ReadQuotedString(const std::string& ASection, const std::string& AKey,
                               const std::string& ADefault) const;
  // An integer value other than 0 is true, 0 false (decimal, "0x" or "$" hexadecimal);
  // anything else gives the default.
  bool ReadBool(const std::string& ASection, const std::string& AKey, bool ADefault) const;

  // Raise EUpdaterError "Unable to write to <file>" when the file system refuses.
  void WriteString(const std::string& ASection, const std::string& AKey, const std::string& AValue);
  void WriteBool(const std::string& ASection, const std::string& AKey, bool AValue);

 private:
  std::string Read(const std::string& ASection, const std::string& AKey,
                   const std::string& ADefault, bool AKeepQuotes) const;
  // Index of the section's header line, or -1.
  int FindSection(const std::string& ASection) const;
  // Index of the key's line within the section starting after `AHeader`, or -1.
  int FindKey(int AHeader, const std::string& AKey) const;
  void Save() const;

  std::string FFileName;
  std::vector<std::string> FLines;
  TByteOrderMark FMark = TByteOrderMark::None;
};
