#pragma once

#include <cstdio>
#include <string>

// Text that may hold bytes of a database's, a server's or a file's (names, paths, messages,
// script lines) as a terminal gets it: UTF-8, with no control character that could act on the
// terminal (ForTerminal), so that no escape sequence in a name can retitle the window, clear
// the screen or hide what was printed before.
std::string TerminalText(const std::string& AText);

// Writes a line of bytes that are data (a script line) to a stream: as they are when the stream
// goes to a file or a pipe, which must get them unchanged, as TerminalText when it is a
// terminal.
void WriteDataLine(std::FILE* AStream, const std::string& ALine);
