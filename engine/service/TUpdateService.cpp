#include "TUpdateService.h"

#include "EFirebirdError.h"
#include "settings/TSettings.h"

namespace {

void Configure(fb::TFbConnection& AConnection, const std::string& APath, const TIsqlLogin& ALogin) {
  if (AConnection.IsOpen()) AConnection.Close();
  AConnection.SetDatabaseName(APath);
  AConnection.Params() = {"user_name=" + ALogin.User, "password=" + ALogin.Password,
                          "lc_ctype=NONE"};
}

// Closes both connections when the engine's work ends, whichever way it ends.
class TConnectionsCloser {
 public:
  explicit TConnectionsCloser(TDataMdIbx& AConnections) : FConnections(AConnections) {}
  ~TConnectionsCloser() {
    for (auto* connection : {&FConnections.IBDatabase1, &FConnections.IBDatabase2}) {
      try {
        connection->Close();
      } catch (const fb::EFirebirdError&) {
        // Closing is the last step of a finished run; a failure here changes no result and
        // the holder drops the attachment when it is released.
      }
    }
  }

 private:
  TDataMdIbx& FConnections;
};

}  // namespace

void TUpdateService::ConfigureDatabases(const TUpdateRequest& ARequest) {
  Configure(FConnections.IBDatabase1, ARequest.MasterDB, FLogin);
  Configure(FConnections.IBDatabase2, ARequest.TargetDB, FLogin);
}

TUpdateResult TUpdateService::Run(const TUpdateRequest& ARequest,
                                  const TDBStructureUpdaterLogEvent& AOnLog,
                                  const TDBStructureUpdaterProgressEvent& AOnProgress) {
  TUpdateResult result;
  try {
    ConfigureDatabases(ARequest);
    FConnections.IBDatabase1.Open();
    FConnections.IBDatabase2.Open();
    TConnectionsCloser closer(FConnections);
    TDBStructureUpdater engine(&FConnections.IBDatabase1, &FConnections.IBDatabase2);
    engine.SetOnLog(AOnLog);
    engine.SetOnProgress(AOnProgress);
    engine.SetIsqlLogin(FLogin);
    if (!ARequest.ExecutableFolder.empty()) engine.SetExecutableFolder(ARequest.ExecutableFolder);
    engine.BuildScript(&result.Script);
    if (!ARequest.DryRun) {
      if (result.Script.Count() > 0) engine.ExecuteScript(&result.Script);
      // After a run with failures the list starts with the failure log's header.
      int entries = engine.ErrorsList().Count();
      result.FailureCount = entries > 0 ? entries - 1 : 0;
      if (ARequest.SyncData) {
        TStringList tables;
        LoadSyncTables(tables, ARequest.IniFileName);
        if (tables.Count() > 0) engine.SyncData(&tables);
      }
    }
    result.Succeeded = result.FailureCount == 0;
  } catch (const std::exception& error) {
    // The update command reports whatever ended it; the caller shows the message.
    result.Succeeded = false;
    result.ErrorMessage = error.what();
  }
  return result;
}
