#pragma once

#include <string>

// Text of the change-log server (the change log, its messages) as a terminal may print it:
// without control characters, so that no escape sequence in it can move the cursor, retitle
// the terminal or hide what was printed before. Tabs and line feeds stay, a carriage return
// only right before a line feed. AText is UTF-8, so the C1 controls (U+0080 to U+009F) go too.
std::string ForTerminal(const std::string& AText);
