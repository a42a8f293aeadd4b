/*
 * Implements the operations every TStrings shares on top of Count and Get, plus the bounds-checked
 * insert of TStringList.
 */
#include "TStrings.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "EUpdaterError.h"
#include "TextRules.h"

std::string TStrings::Text() const {
  std::string text;
  for (int i = 0; i < Count(); ++i) text += Get(i) + "\r\n";
  return text;
}

void TStrings::SaveToFile(const std::string& fileName) const {
  std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
  std::string text = Text();
  if (file) file.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (file) file.close();
  // The stream is checked after opening, writing and closing, so a failure at any of the three
  // raises with the system's errno text.
  if (!file)
    throw EUpdaterError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
}

int TStrings::IndexOf(const std::string& text) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(Get(i), text)) return i;
  return -1;
}

void TStringList::Insert(int index, const std::string& text) {
  // An index equal to Count is accepted and appends.
  if (index < 0 || index > Count()) throw EUpdaterError("List index out of bounds (" + std::to_string(index) + ")");
  FItems.insert(FItems.begin() + index, text);
}
