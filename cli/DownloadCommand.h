#pragma once

#include <string>
#include <vector>

// "qarn-update download [--list FILE]": every row of the download list through the same
// downloader as the window. AArguments are those after "download". Returns the exit status:
// 0 every file arrived, 1 some did not (their count on standard error), 2 a usage error, an
// unreadable list or an error that ended the command.
int RunDownloadCommand(const std::vector<std::string>& AArguments);

extern const char* const kDownloadUsage;
