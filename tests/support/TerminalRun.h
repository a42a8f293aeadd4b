#pragma once

#include <string>
#include <vector>

#include "Fixtures.h"

namespace testsupport {

// Runs a program (a path, then its arguments, passed as they are: no shell reads them) in the
// folder with its standard output and error on a terminal of its own, a pseudo-terminal, as
// a user at a console runs it. Out holds everything the terminal received, both streams
// together; Err stays empty.
TRun RunOnTerminal(const std::string& AFolder, const std::vector<std::string>& AArgv);

}  // namespace testsupport
