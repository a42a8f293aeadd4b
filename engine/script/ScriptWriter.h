#pragma once

#include <string>

#include "text/TStrings.h"

// The writers of the update script. Each item ends with a blank line.

// The statement, trimmed, followed by ";" (on a line of its own when the statement ends in
// a "--" comment); nothing for blank text.
void AddStatement(TStrings& AScript, const std::string& AStatement);
// "/*BEGIN PSQL*/", the block trimmed, "/*END PSQL*/"; nothing for blank text.
void AddPsqlBlock(TStrings& AScript, const std::string& ABlock);
