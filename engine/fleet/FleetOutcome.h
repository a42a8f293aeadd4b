#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How one target of a fleet ended, worst last.
enum class TTargetStatus {
  Success,     // every statement applied (or, in a dry run, a script built without a problem)
  Warnings,    // applied, with differences left on purpose or keys kept by an index
  Failures,    // ran to the end, with statements the target refused
  Error,       // could not be updated: unreachable, refused login, not a database, ...
  Cancelled,   // stopped by the operator at a statement boundary
  NotStarted,  // the run ended before this target's turn
};
inline constexpr int kStatusCount = static_cast<int>(TTargetStatus::NotStarted) + 1;

// The word reports use for a status: "success", "warnings", "failures", "error",
// "cancelled", "not-started".
const char* StatusCode(TTargetStatus AStatus);
// The status of a word StatusCode gives; nothing for any other text.
std::optional<TTargetStatus> StatusFromCode(const std::string& ACode);

struct TTargetOutcome {
  std::string Name;
  std::string Database;  // as reports show it (DatabaseForReport)
  TTargetStatus Status = TTargetStatus::NotStarted;
  int Failures = 0;
  int Warnings = 0;
  double Seconds = 0;
  std::string ClosingMessage;
  std::string FirstError;   // the error that ended it, or its first failure entry
  bool EarlierRun = false;  // taken from the journal of an earlier run (--resume)
  bool HasFailureLog = false;
  std::string BackupFile;  // the backup taken before its first statement; empty: none
};

// What a fleet run read from its master before the first target.
struct TMasterReading {
  std::string Database;  // as reports show it
  std::string Identity;  // MasterIdentity; empty when the master could not be read
  std::uint64_t Statements = 0;
  double Seconds = 0;
  std::string Error;
};

struct TFleetOutcome {
  TMasterReading Master;
  std::vector<TTargetOutcome> Targets;  // in the order of the targets file
  double Seconds = 0;
  bool Interrupted = false;  // the operator asked for the run to end early
  std::string JournalError;  // why the journal could not be written, if it could not
};

// How many targets ended with each status, indexed by the status.
std::array<int, kStatusCount> StatusCounts(const TFleetOutcome& AOutcome);

// The exit status of the fleet command: 0 when every target ended with success or
// warnings, 1 when any ended with failures, 2 when any could not be updated (an error, a
// target cancelled or not started, a master that could not be read).
int FleetExitStatus(const TFleetOutcome& AOutcome);
