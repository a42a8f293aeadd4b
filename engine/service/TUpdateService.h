#pragma once

#include <string>

#include "apply/IsqlLogin.h"
#include "TDataMdIbx.h"
#include "UDBStructureUpdater.h"

// What one update command is asked to do.
struct TUpdateRequest {
  std::string MasterDB;
  std::string TargetDB;
  std::string IniFileName;  // where the sync table list is read
  bool DryRun = false;      // build the script only: nothing is applied or copied
  bool SyncData = true;     // copy the configured reference tables after the structure
  std::string ExecutableFolder;  // isql, temporary files, failure log; empty: the executable's
};

// How it ended.
struct TUpdateResult {
  TStringList Script;
  bool Succeeded = false;    // finished with no recorded failure
  std::string ErrorMessage;  // set when an error ended the run
  int FailureCount = 0;      // failures the script run recorded
};

// The update command without a window: configures and opens both connections (master
// first), builds the update script, applies it, copies the configured reference tables,
// then releases the engine and closes both connections on every way out. Reports through
// the engine's two callbacks; an error ends the run and comes back as ErrorMessage.
class TUpdateService {
 public:
  TUpdateService(TDataMdIbx& AConnections, TIsqlLogin ALogin)
      : FConnections(AConnections), FLogin(std::move(ALogin)) {}

  TUpdateResult Run(const TUpdateRequest& ARequest, const TDBStructureUpdaterLogEvent& AOnLog,
                    const TDBStructureUpdaterProgressEvent& AOnProgress);

 private:
  void ConfigureDatabases(const TUpdateRequest& ARequest);

  TDataMdIbx& FConnections;
  TIsqlLogin FLogin;
};
