#include "FleetTargetRun.h"

#include <chrono>
#include <ctime>
#include <fstream>

#include "EUpdaterError.h"
#include "platform/Platform.h"
#include "text/TextRules.h"

namespace {

// A target's log file, written line by line as the run goes, so that a run killed part way
// leaves what it did.
class TTargetLog {
 public:
  explicit TTargetLog(const std::string& APath) : FFile(APath, std::ios::binary | std::ios::trunc) {
    if (!FFile) throw EUpdaterError("Log nao pode ser criado: " + APath);
  }
  void Line(const std::string& AText) {
    FFile << AText << "\r\n";
    FFile.flush();
  }

 private:
  std::ofstream FFile;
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

TTargetOutcome RunFleetTarget(const TFleetTarget& ATarget, const TFleetShared& AShared,
                              const TStopRequest* AStop) {
  const auto start = std::chrono::steady_clock::now();
  TTargetOutcome outcome;
  outcome.Name = ATarget.Name;
  outcome.Database = DatabaseForReport(ATarget.Database);
  const std::string failureLog = TargetFailureLogFile(AShared.ReportFolder, ATarget.Name);
  try {
    platform::DeleteFileIfExists(failureLog);
    platform::DeleteFileIfExists(TargetScriptFile(AShared.ReportFolder, ATarget.Name));
    TTargetLog log(TargetLogFile(AShared.ReportFolder, ATarget.Name));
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
    request.FailureLogFile = failureLog;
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
    outcome.HasFailureLog = platform::FileExists(failureLog);
    if (result.Backup) outcome.BackupFile = result.Backup->File;
    if (outcome.Status == TTargetStatus::Error) {
      outcome.ClosingMessage = "Erro: " + result.ErrorMessage;
      outcome.FirstError = result.ErrorMessage;
    } else if (AShared.DryRun && !result.Cancelled) {
      result.Script.SaveToFile(TargetScriptFile(AShared.ReportFolder, ATarget.Name));
      outcome.ClosingMessage =
          Format("Simulacao: script de %d linha(s) em %s.sql; nada foi aplicado.",
                 result.Script.Count(), ATarget.Name.c_str());
    } else {
      outcome.ClosingMessage = ClosingMessage(result);
    }
    if (outcome.FirstError.empty()) outcome.FirstError = result.FirstFailure;
    log.Line(outcome.ClosingMessage);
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
