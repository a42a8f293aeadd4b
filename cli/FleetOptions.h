#pragma once

#include <optional>
#include <string>
#include <vector>

// The options of "qarn-update fleet".
struct TFleetOptions {
  std::string Targets;
  std::optional<std::string> Master;
  std::optional<std::string> Settings;
  int Jobs = 4;
  bool DryRun = false;
  bool NoData = false;
  std::optional<std::string> Report;
  bool Resume = false;
  bool NoBackup = false;
  std::optional<std::string> BackupDir;
  bool Help = false;
};

// AArguments are those after "fleet". Raises std::invalid_argument with the reason for a
// usage error: an unknown option, a missing value, --jobs outside 1 to 64, no --targets,
// --resume without --report.
TFleetOptions ParseFleetOptions(const std::vector<std::string>& AArguments);

extern const char* const kFleetUsage;
