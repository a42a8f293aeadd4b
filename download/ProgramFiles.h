#pragma once

#include <string>
#include <vector>

// The download list read when none is named: in the current directory.
inline constexpr const char* kDefaultDownloadList = "ARQUIVOS.XML";

// The program's own files, which no name a server chose may replace: the settings file, the
// download list AListFile, the failure log, and the program itself (the running executable
// and the other front beside it).
std::vector<std::string> ProgramOwnFiles(const std::string& AListFile);

// Whether two paths name one file: the same file when both exist (whatever links or
// spellings lead to it), else the same path once made absolute and normal.
bool SameFile(const std::string& AFirst, const std::string& ASecond);
