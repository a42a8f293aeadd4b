#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "FleetOutcome.h"
#include "FleetTargetRun.h"
#include "FleetTargets.h"
#include "TStopRequest.h"
#include "service/TUpdateService.h"

class TFleetJournal;

// What a fleet run is asked to do.
struct TFleetRequest {
  std::vector<TFleetTarget> Targets;
  std::string MasterDB;
  TDatabaseLogin Login;     // the master's, and each target's unless its line gives one
  std::string IniFileName;  // the sync table list
  bool DryRun = false;
  bool SyncData = true;
  int Jobs = 4;              // targets updated at once
  std::string ReportFolder;  // made when missing
  std::string ExecutableFolder;  // isql's temporary files; empty: the executable's folder
  bool Resume = false;       // skip the targets the folder's journal holds as done
  // Each target's backup before its first statement, named after the target; unset: none.
  std::optional<TBackupOptions> Backup;
};

// Where a fleet run stands.
struct TFleetProgress {
  int Total = 0;
  int Done = 0;  // ended, earlier runs' included
  int Running = 0;
  int Failed = 0;  // ended with failures, an error or cancelled
};

// Updates many targets from one master. The master's catalog and reference rows are read once,
// over one connection closed again before the first target starts, and shared read-only;
// then up to Jobs targets run at once, each on a thread of its own with its own connections,
// isql runs, log and failure log in the report folder (RunFleetTarget), and its journal entry
// written as it ends. A target that fails, however, only ends itself.
//
// StartNoMore and StopRunning may be called from any thread while Run runs: the first lets
// the running targets finish and starts no other, the second also stops the running ones at
// their next statement boundary.
class TFleetUpdate {
 public:
  explicit TFleetUpdate(TFleetRequest ARequest);

  // Called on a worker thread as each target ends, one call at a time.
  std::function<void(const TTargetOutcome& AOutcome, const TFleetProgress& AProgress)>
      OnTargetEnded;

  // Runs the whole fleet on the calling thread and the workers it starts. Raises
  // EUpdaterError before anything runs when the report folder cannot be used; a master that
  // cannot be read comes back in the outcome's Master.Error, every target not started.
  TFleetOutcome Run();

  void StartNoMore() { FStartNoMore.store(true); }
  void StopRunning() {
    FStartNoMore.store(true);
    FStop.Request();
  }
  TFleetProgress Progress() const;

  // The mode a journal entry is valid for: what a run with these options does to a target.
  static std::string Mode(const TFleetRequest& ARequest);

 private:
  // One worker: takes the next pending target until none is left or no more may start.
  void Work(const TFleetShared& AShared, TFleetJournal& AJournal, const std::string& AIdentity,
            const std::vector<size_t>& APending, TFleetOutcome& AOutcome);
  // Reads the master's catalog and, when rows are copied, its reference rows into AShared.
  TMasterReading ReadMaster(TFleetShared& AShared) const;

  TFleetRequest FRequest;
  std::atomic<bool> FStartNoMore{false};
  TStopRequest FStop;
  mutable std::mutex FMutex;
  TFleetProgress FProgress;
  size_t FNext = 0;  // into the pending targets
  std::string FJournalError;
};
