#include "TUpdateService.h"

#include <vector>

#include "DatabaseName.h"
#include "EFirebirdError.h"
#include "platform/Platform.h"
#include "settings/TSettings.h"
#include "sync/TReferenceData.h"
#include "text/TextRules.h"

namespace {

using TParams = std::vector<std::string>;

std::string ParamValue(const TParams& AParams, const std::string& AName) {
  for (const auto& line : AParams)
    if (line.compare(0, AName.size() + 1, AName + "=") == 0) return line.substr(AName.size() + 1);
  return {};
}

void SetParamValue(TParams& AParams, const std::string& AName, const std::string& AValue) {
  for (auto& line : AParams)
    if (line.compare(0, AName.size() + 1, AName + "=") == 0) {
      line = AName + "=" + AValue;
      return;
    }
  AParams.push_back(AName + "=" + AValue);
}

void Configure(TIBDatabase& AConnection, const std::string& APath, const TDatabaseLogin& ALogin) {
  if (AConnection.IsOpen()) AConnection.Close();
  ConfigureConnection(AConnection, APath, ALogin);
  AConnection.LoginPrompt = ALogin.User.empty() || ALogin.Password.empty();
}

// Puts the configured password back in the parameter list once the attachment that used an
// entered one has been tried: a password typed at the prompt serves that attachment only.
class TPasswordRestorer {
 public:
  explicit TPasswordRestorer(TIBDatabase& AConnection)
      : FConnection(AConnection), FConfigured(ParamValue(AConnection.Params(), "password")) {}
  ~TPasswordRestorer() { SetParamValue(FConnection.Params(), "password", FConfigured); }

 private:
  TIBDatabase& FConnection;
  std::string FConfigured;
};

bool IsLoginRefused(const fb::EFirebirdError& AError) {
  constexpr long kLoginRefused = 335544472;  // isc_login
  return AError.Code() == kLoginRefused ||
         std::string(AError.what()).find("user name and password are not defined") !=
             std::string::npos;
}

// Opens a connection with an entered login, which serves that attachment only.
void OpenWith(TIBDatabase& AConnection, const TDatabaseLogin& ALogin) {
  SetParamValue(AConnection.Params(), "user_name", ALogin.User);
  TPasswordRestorer restorer(AConnection);
  SetParamValue(AConnection.Params(), "password", ALogin.Password);
  AConnection.Open();
}

// Opens a connection, asking for its login first when its login prompt is on and someone
// can be asked, and again each time the server refuses a login, until the operator cancels
// (the server's refusal then stands). The entered user name replaces the configured one.
// Returns the login the attachment was made with; AEntered tells whether it was entered.
TDatabaseLogin OpenDatabase(TIBDatabase& AConnection, const TDatabaseLoginEvent& AOnLogin,
                            bool& AEntered) {
  AEntered = false;
  TDatabaseLogin used{ParamValue(AConnection.Params(), "user_name"), ParamValue(AConnection.Params(), "password")};
  if (AConnection.IsOpen()) return used;
  std::optional<fb::EFirebirdError> refused;
  if (!AConnection.LoginPrompt || !AOnLogin) {
    try {
      AConnection.Open();
      return used;
    } catch (const fb::EFirebirdError& error) {
      // A refused login is asked for, when someone can be asked; anything else stands.
      if (!AOnLogin || !IsLoginRefused(error)) throw;
      refused = error;
    }
  }
  // Nobody is asked for a login to a database that has no name.
  if (AConnection.DatabaseName().empty()) throw fb::EFirebirdError("Database name is missing", 0);
  for (;;) {
    if (refused) used.Password.clear();
    if (!AOnLogin(AConnection.DatabaseName(), refused ? kLoginRefusedReason : "", used.User,
                  used.Password)) {
      if (refused) throw *refused;
      throw fb::EFirebirdError("Operation cancelled at user's request", 0);
    }
    try {
      OpenWith(AConnection, used);
      AEntered = true;
      return used;
    } catch (const fb::EFirebirdError& error) {
      // Refused again: the operator is asked again, or cancels.
      if (!IsLoginRefused(error)) throw;
      refused = error;
    }
  }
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

// The update script as the engine writes it, each appended line reported as well. The
// engine clears the script once and then only appends to it.
class TReportedScript : public TStrings {
 public:
  TReportedScript(TStringList& ALines, const std::function<void(const std::string&)>& AOnLine)
      : FLines(ALines), FOnLine(AOnLine) {}

  int Count() const override { return FLines.Count(); }
  std::string Get(int index) const override { return FLines.Get(index); }
  void Clear() override { FLines.Clear(); }
  void Add(const std::string& text) override {
    FLines.Add(text);
    if (FOnLine) FOnLine(text);
  }
  void Insert(int index, const std::string& text) override { FLines.Insert(index, text); }

 private:
  TStringList& FLines;
  const std::function<void(const std::string&)>& FOnLine;
};

}  // namespace

void ConfigureConnection(fb::TFbConnection& AConnection, const std::string& APath,
                         const TDatabaseLogin& ALogin) {
  AConnection.SetDatabaseName(APath);
  AConnection.Params() = {"user_name=" + ALogin.User, "password=" + ALogin.Password,
                          "lc_ctype=UTF8"};
}

std::string ClosingMessage(const TUpdateResult& AResult) {
  if (AResult.Cancelled) return kCancelledMessage;
  if (AResult.FailureCount > 0)
    return Format("Banco atualizado com %d falha(s). Veja o log.", AResult.FailureCount);
  if (AResult.WarningCount > 0)
    return Format("Banco atualizado com %d aviso(s). Veja o log.", AResult.WarningCount);
  return "Banco Atualizado com Sucesso";
}

void TUpdateService::ConfigureDatabases(const TUpdateRequest& ARequest) {
  Configure(FConnections.IBDatabase1, ARequest.MasterDB, ARequest.MasterLogin.value_or(FLogin));
  Configure(FConnections.IBDatabase2, ARequest.TargetDB, ARequest.TargetLogin.value_or(FLogin));
}

TUpdateResult TUpdateService::Run(const TUpdateRequest& ARequest, const TUpdateEvents& AEvents) {
  TUpdateResult result;
  if (fb::SameDatabase(ARequest.MasterDB, ARequest.TargetDB)) {
    result.ErrorMessage = "Master e target sao o mesmo banco de dados: " + ARequest.TargetDB;
    return result;
  }
  TDatabaseSide opening = TDatabaseSide::None;
  try {
    bool copiesRows = ARequest.SyncData && !ARequest.DryRun;
    // The sync list is read before anything is applied: one that cannot be read as written
    // stops the run while the target is still as it was.
    TStringList tables;
    if (copiesRows) {
      if (ARequest.ReferenceData)
        for (const auto& entry : ARequest.ReferenceData->Tables()) tables.Add(entry);
      else
        LoadSyncTables(tables, ARequest.IniFileName);
    }
    opening = TDatabaseSide::Master;
    ConfigureDatabases(ARequest);
    bool needsMaster = !ARequest.MasterCatalog || (copiesRows && !ARequest.ReferenceData);
    bool entered = false;
    if (needsMaster) {
      TDatabaseLogin masterLogin = OpenDatabase(FConnections.IBDatabase1, AEvents.OnLogin, entered);
      if (entered) result.EnteredMasterLogin = masterLogin;
    }
    opening = TDatabaseSide::Target;
    // isql works on the target with the very login its connection was opened with.
    TDatabaseLogin targetLogin = OpenDatabase(FConnections.IBDatabase2, AEvents.OnLogin, entered);
    if (entered) result.EnteredTargetLogin = targetLogin;
    opening = TDatabaseSide::None;
    TConnectionsCloser closer(FConnections);
    TDBStructureUpdater engine(needsMaster ? &FConnections.IBDatabase1 : nullptr, &FConnections.IBDatabase2);
    engine.SetOnLog(AEvents.OnLog);
    engine.SetOnProgress(AEvents.OnProgress);
    engine.SetOnStage(AEvents.OnStage);
    engine.SetStopRequest(ARequest.Stop);
    engine.SetMasterCatalog(ARequest.MasterCatalog);
    engine.SetReferenceData(ARequest.ReferenceData);
    engine.SetIsqlLogin(targetLogin);
    if (!ARequest.ExecutableFolder.empty()) engine.SetExecutableFolder(ARequest.ExecutableFolder);
    if (!ARequest.FailureLogFile.empty()) engine.SetFailureLogFile(ARequest.FailureLogFile);
    if (AEvents.OnConnected) AEvents.OnConnected();
    TReportedScript script(result.Script, AEvents.OnScriptLine);
    engine.BuildScript(&script);
    result.FailureCount = engine.BuildFailureCount();
    result.WarningCount = engine.WarningCount();
    if (!ARequest.DryRun && !engine.StopRequested()) {
      if (engine.HasWorkToApply(&script)) {
        if (ARequest.Backup && script.Count() > 0)
          result.Backup = BackupBeforeUpdate(
              ARequest.TargetDB, targetLogin, *ARequest.Backup,
              ARequest.ExecutableFolder.empty() ? platform::ExecutableFolder() : ARequest.ExecutableFolder,
              {AEvents.OnLog, AEvents.OnStage});
        engine.ExecuteScript(&script);
      }
      if (ARequest.SyncData && !engine.StopRequested()) {
        if (tables.Count() > 0) engine.SyncData(&tables);
        // A key refused for want of reference rows may take now that they have arrived.
        engine.RetryContingencyKeys();
      }
      // What the script changed is read back: success is what the target holds, not what was
      // sent. A run that changed nothing has nothing to read back.
      if (script.Count() > 0 && !engine.StopRequested()) engine.VerifyResult();
      // After a run with failures the list starts with the failure log's header.
      int entries = engine.ErrorsList().Count();
      // Once every failure of the run is in the failure log, it names the way back; a run
      // without failures writes no failure log, nor adds to an earlier run's.
      if (result.Backup && entries > 1)
        NoteBackupInFailureLog(engine.FailureLogFile(), *result.Backup);
      result.FailureCount = entries > 0 ? entries - 1 : 0;
      if (entries > 1) result.FirstFailure = engine.ErrorsList().Get(1);
      result.WarningCount = engine.WarningCount();
    }
    result.Cancelled = engine.StopRequested();
    if (result.Cancelled && AEvents.OnLog) AEvents.OnLog(kCancelledMessage);
    result.Succeeded = result.FailureCount == 0 && !result.Cancelled;
  } catch (const std::exception& error) {
    // The update command reports whatever ended it; the caller shows the message.
    result.Succeeded = false;
    result.ErrorMessage = error.what();
    if (const auto* backup = dynamic_cast<const EBackupError*>(&error)) {
      result.BackupFailed = true;
      result.BackupFailure = backup->Cause();
    }
    result.ErrorSide = opening;
    if (opening != TDatabaseSide::None)
      result.ErrorDatabase = opening == TDatabaseSide::Master ? ARequest.MasterDB : ARequest.TargetDB;
  }
  return result;
}
