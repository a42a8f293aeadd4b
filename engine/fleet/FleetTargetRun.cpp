#include "FleetTargetRun.h"

#include <chrono>
#include <ctime>

#include "EUpdaterError.h"
#include "platform/Platform.h"
#include "text/TextRules.h"

namespace {

// A target's log file, written line by line as the run goes, so that a run killed part way
// leaves what it did.
class TTargetLog {
 public:
  explicit TTargetLog(TReportFile AFile) : FFile(std::move(AFile)) {}
  // Called by the engine in the middle of its work: a line the disk refuses ends the log, not
  // the statement under way. Check says so once the update is over.
  void Line(const std::string& AText) {
    if (!FFailure.empty()) return;
    try {
      FFile.Write(AText + "\r\n");
    } catch (const EUpdaterError& error) {
      // Kept for Check: the update goes on to its next statement boundary as it would.
      FFailure = error.what();
    }
  }
  // Raises EUpdaterError when a line could not be written.
  void Check() const {
    if (!FFailure.empty()) throw EUpdaterError(FFailure);
  }

 private:
  TReportFile FFile;
  std::string FFailure;
};

// The failure log's name while the engine may write it: a file made anew for this run, which
// the engine replaces by its path when it has failures to record. Left empty, it goes again.
class TFailureLogPlace {
 public:
  TFailureLogPlace(const TReportFolder& AFolder, const std::string& AName)
      : FFolder(AFolder), FName(AName) {
    FFolder.Create(FName);
  }
  ~TFailureLogPlace() {
    if (FFolder.FileSize(FName) == 0) FFolder.Remove(FName);
  }
  TFailureLogPlace(const TFailureLogPlace&) = delete;
  TFailureLogPlace& operator=(const TFailureLogPlace&) = delete;

  bool Written() const { return FFolder.FileSize(FName) > 0; }

 private:
  const TReportFolder& FFolder;
  std::string FName;
};

TDatabaseLogin TargetLogin(const TFleetTarget& ATarget, const TDatabaseLogin& AFleetLogin) {
  TDatabaseLogin login = AFleetLogin;
  if (ATarget.User) login.User = *ATarget.User;
  if (ATarget.Password) login.Password = *ATarget.Password;
  return login;
}

TTargetStatus StatusOf(const TUpdateResult& AResult) {
  if (!AResult.ErrorMessage.empty()) return TTargetStatus::Error;
  if (AResult.Cancelled) return TTargetStatus::Cancelled;
  if (AResult.FailureCount > 0) return TTargetStatus::Failures;
  if (AResult.WarningCount > 0) return TTargetStatus::Warnings;
  return TTargetStatus::Success;
}

}  // namespace

std::string TargetLogFile(const std::string& AFolder, const std::string& AName) {
  return AFolder + AName + ".log";
}

std::string TargetFailureLogFile(const std::string& AFolder, const std::string& AName) {
  return AFolder + AName + ".erros_atualizacao.log";
}

std::string TargetScriptFile(const std::string& AFolder, const std::string& AName) {
  return AFolder + AName + ".sql";
}

std::vector<std::string> TargetReportFiles(const std::string& AName) {
  return {TargetLogFile("", AName), TargetFailureLogFile("", AName), TargetScriptFile("", AName)};
}

TTargetOutcome RunFleetTarget(const TFleetTarget& ATarget, const TFleetShared& AShared,
                              const TStopRequest* AStop) {
  const auto start = std::chrono::steady_clock::now();
  TTargetOutcome outcome;
  outcome.Name = ATarget.Name;
  outcome.Database = DatabaseForReport(ATarget.Database);
  const TReportFolder& folder = *AShared.Report;
  const std::string failureLog = TargetFailureLogFile("", ATarget.Name);
  const std::string script = TargetScriptFile("", ATarget.Name);
  try {
    // What an earlier run left under these names (or anyone planted there) goes first.
    folder.Remove(script);
    TTargetLog log(folder.Create(TargetLogFile("", ATarget.Name)));
    TFailureLogPlace failures(folder, failureLog);
    log.Line("Banco: " + outcome.Database);
    log.Line("Inicio: " + platform::FormatLocalDateTime(std::time(nullptr)));

    TUpdateRequest request;
    request.MasterDB = AShared.MasterDB;
    request.TargetDB = ATarget.Database;
    request.MasterLogin = AShared.Login;
    request.TargetLogin = TargetLogin(ATarget, AShared.Login);
    request.DryRun = AShared.DryRun;
    request.SyncData = AShared.SyncData;
    request.ExecutableFolder = AShared.ExecutableFolder;
    request.FailureLogFile = folder.Path() + failureLog;
    request.Stop = AStop;
    request.MasterCatalog = AShared.MasterCatalog;
    request.ReferenceData = AShared.ReferenceData;
    request.Backup = AShared.Backup;
    if (request.Backup) request.Backup->Name = ATarget.Name;
    TUpdateEvents events;
    events.OnLog = [&](const std::string& line) { log.Line(line); };
    TDataMdIbx connections;
    TUpdateService service(connections, *request.TargetLogin);
    TUpdateResult result = service.Run(request, events);

    outcome.Status = StatusOf(result);
    outcome.Failures = result.FailureCount;
    outcome.Warnings = result.WarningCount;
    outcome.HasFailureLog = failures.Written();
    if (result.Backup) outcome.BackupFile = result.Backup->File;
    if (outcome.Status == TTargetStatus::Error) {
      outcome.ClosingMessage = "Erro: " + result.ErrorMessage;
      outcome.FirstError = result.ErrorMessage;
    } else if (AShared.DryRun && !result.Cancelled) {
      folder.Replace(script, result.Script.Text());
      outcome.ClosingMessage =
          Format("Simulacao: script de %d linha(s) em %s.sql; nada foi aplicado.",
                 result.Script.Count(), ATarget.Name.c_str());
    } else {
      outcome.ClosingMessage = ClosingMessage(result);
    }
    if (outcome.FirstError.empty()) outcome.FirstError = result.FirstFailure;
    log.Line(outcome.ClosingMessage);
    log.Check();
  } catch (const std::exception& error) {
    // Whatever went wrong around the update (a report file the disk refused) ends this
    // target only; the fleet goes on with the others.
    outcome.Status = TTargetStatus::Error;
    outcome.ClosingMessage = std::string("Erro: ") + error.what();
    outcome.FirstError = error.what();
  }
  outcome.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return outcome;
}
