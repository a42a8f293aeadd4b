#pragma once

// Internal to the isql batch runner: the pieces that do not touch a process.

#include <string>
#include <vector>

#include "text/TStrings.h"

// The lines of isql's input file: the blocks under the terminator "^".
TStringList BuildIsqlInput(const TStrings& ABlocks);

// True when a Firebird database name goes to a server ("host:path", "host/port:path",
// "inet://...", "\\host\path"); false for a file opened embedded, drive letters included.
bool IsServerDatabaseName(const std::string& ADatabaseName);

// The lines of isql's output file: a UTF-8 or UTF-16 byte-order mark selects that encoding
// (UTF-16 comes back as UTF-8), otherwise the bytes stay as they are; lines end at CR LF,
// a lone CR or a lone LF.
std::vector<std::string> SplitIsqlOutput(const std::string& ABytes);
