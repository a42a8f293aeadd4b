#pragma once

#include <string>
#include <vector>

// "qarn-update fleet --targets FILE ...": updates every target of the targets file from one
// master (TFleetUpdate), with a progress line on a terminal, a line per target as it ends on
// standard error, the summary table on standard output, and summary.json and summary.html
// in the report folder. AArguments are those after "fleet". Returns the exit status:
// FleetExitStatus of the run, or 2 for a usage error, a malformed targets file or a report
// folder that cannot be used.
int RunFleetCommand(const std::vector<std::string>& AArguments);
