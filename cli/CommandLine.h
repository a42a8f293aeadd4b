#pragma once

#include <optional>
#include <string>
#include <vector>

// The options of "qarn-update update" and "qarn-update restore"; "qarn-update changelog" has
// none.
struct TCommandLine {
  enum class TAction { Update, Restore, Help, Version, ChangeLog };
  TAction Action = TAction::Update;
  std::optional<std::string> Settings;
  std::optional<std::string> Master;
  std::optional<std::string> Target;
  bool DryRun = false;
  bool NoData = false;
  bool NoBackup = false;
  std::optional<std::string> BackupDir;
  std::optional<std::string> BackupFile;  // restore: the backup to bring back
};

// Raises std::invalid_argument with the reason for a usage error (restore without --target
// among them).
TCommandLine ParseCommandLine(const std::vector<std::string>& AArguments);

extern const char* const kUsage;
