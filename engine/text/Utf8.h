#pragma once

#include <string>

// Byte texts and the two encodings the system meets: UTF-8 and Windows-1252.

// True when the bytes are well-formed UTF-8 (plain ASCII included).
bool IsValidUtf8(const std::string& text);

// Appends one Unicode code point as UTF-8.
void AppendUtf8(std::string& out, unsigned codePoint);

// Windows-1252 bytes as UTF-8. The five codes that Windows-1252 leaves unassigned map to the
// C1 control of the same number, as Windows itself does.
std::string Windows1252ToUtf8(const std::string& bytes);

// Bytes as the screen shows them: unchanged when they are valid UTF-8, otherwise read as
// Windows-1252 and returned as UTF-8.
std::string ToDisplayText(const std::string& bytes);
