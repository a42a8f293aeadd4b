#pragma once

#include <string>

// Byte texts and the two encodings the system meets: UTF-8 and Windows-1252.

// True when the bytes are well-formed UTF-8 as RFC 3629 defines it (plain ASCII included): no
// overlong form, no surrogate (U+D800 to U+DFFF), nothing past U+10FFFF, no sequence cut short.
bool IsValidUtf8(const std::string& text);

// Appends one Unicode code point as UTF-8.
void AppendUtf8(std::string& out, unsigned codePoint);

// Windows-1252 bytes as UTF-8. The five codes that Windows-1252 leaves unassigned map to the
// C1 control of the same number, as Windows itself does.
std::string Windows1252ToUtf8(const std::string& bytes);

// Bytes as the screen shows them: unchanged when they are valid UTF-8, otherwise read as
// Windows-1252 and returned as UTF-8.
std::string ToDisplayText(const std::string& bytes);

// UTF-16 bytes (without a byte-order mark) as UTF-8, and back.
std::string Utf16ToUtf8(const std::string& bytes, bool bigEndian);
std::string Utf8ToUtf16(const std::string& text, bool bigEndian);

// The byte-order mark a text file starts with, if any.
enum class TByteOrderMark { None, Utf8, Utf16LittleEndian, Utf16BigEndian };
struct TDecodedText {
  std::string Text;  // UTF-8 after a mark; the bytes as they are without one
  TByteOrderMark Mark;
};
// A file's bytes without their byte-order mark, UTF-16 turned into UTF-8.
TDecodedText DecodeByteOrderMark(const std::string& bytes);
// The text as a file's bytes with the given mark (and UTF-16 when the mark says so).
std::string EncodeWithByteOrderMark(const std::string& text, TByteOrderMark mark);
