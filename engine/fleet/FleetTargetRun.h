#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FleetOutcome.h"
#include "FleetTargets.h"
#include "TReportFolder.h"
#include "TStopRequest.h"
#include "service/TUpdateService.h"

class TCatalog;
class TReferenceData;

// What every target of a fleet run is given: read once before the first target, shared
// read-only by all of them.
struct TFleetShared {
  std::string MasterDB;
  TDatabaseLogin Login;  // the fleet's: the master's, and each target's unless its line gives one
  bool DryRun = false;
  bool SyncData = true;
  std::string ReportFolder;  // ends with a separator
  const TReportFolder* Report = nullptr;  // that folder, checked and held open
  // isql's temporary files and the backup record; empty: the executable's folder
  std::string ExecutableFolder;
  std::optional<TBackupOptions> Backup;  // each target's backup, named after it; unset: none
  std::shared_ptr<const TCatalog> MasterCatalog;
  // The reference rows; null when no rows are copied (a dry run, --no-data).
  std::shared_ptr<const TReferenceData> ReferenceData;
};

// The report files of a target in the report folder.
std::string TargetLogFile(const std::string& AFolder, const std::string& AName);  // <name>.log
std::string TargetFailureLogFile(const std::string& AFolder,
                                 const std::string& AName);  // <name>.erros_atualizacao.log
std::string TargetScriptFile(const std::string& AFolder,
                             const std::string& AName);  // <name>.sql (dry run)
// The names of every report file a target may write.
std::vector<std::string> TargetReportFiles(const std::string& AName);

// Updates one target with connections and isql runs of its own, without opening the master:
// its log lines go to <name>.log as they come, its failures to <name>.erros_atualizacao.log
// (a failure log an earlier run left is removed first), and a dry run's script to <name>.sql,
// each made anew in the report folder (TReportFolder), never through a link.
// A stop request ends it at the next statement boundary. Never raises: whatever ended the
// target is in its outcome.
TTargetOutcome RunFleetTarget(const TFleetTarget& ATarget, const TFleetShared& AShared,
                              const TStopRequest* AStop);
