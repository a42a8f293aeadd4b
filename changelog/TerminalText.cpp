/*
 * Copies the text byte by byte and keeps tab, line feed, a carriage return only before a line
 * feed, and printable bytes. It drops other controls, DEL and two-byte C1 sequences. For example,
 * "a\r\nb\rc" becomes "a\r\nbc".
 */
#include "TerminalText.h"

std::string ForTerminal(const std::string& AText) {
  std::string shown;
  shown.reserve(AText.size());
  for (size_t i = 0; i < AText.size(); ++i) {
    const auto c = static_cast<unsigned char>(AText[i]);
    const auto next = i + 1 < AText.size() ? static_cast<unsigned char>(AText[i + 1]) : 0;
    if (c == '\t' || c == '\n' || (c == '\r' && next == '\n')) {
      shown += AText[i];
    } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
      ++i;  // a C1 control, two bytes in UTF-8
    } else if (c >= 0x20 && c != 0x7F) {
      shown += AText[i];
    }
  }
  return shown;
}
