#pragma once

#include <optional>
#include <string>
#include <vector>

// The options of "qarn-update update"; "qarn-update changelog" has none.
struct TCommandLine {
  enum class TAction { Update, Help, Version, ChangeLog };
  TAction Action = TAction::Update;
  std::optional<std::string> Settings;
  std::optional<std::string> Master;
  std::optional<std::string> Target;
  bool DryRun = false;
  bool NoData = false;
};

// Raises std::invalid_argument with the reason for a usage error.
TCommandLine ParseCommandLine(const std::vector<std::string>& AArguments);

extern const char* const kUsage;
