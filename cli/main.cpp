// qarn-update: the update command without a window, for scripts and servers.

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "ChangeLogCommand.h"
#include "EUpdaterError.h"
#include "CommandLine.h"
#include "DownloadCommand.h"
#include "FleetCommand.h"
#include "ProgressBar.h"
#include "TerminalText.h"
#include "backup/TDatabaseRestore.h"
#include "service/RunStatus.h"
#include "service/ErrorExplanation.h"
#include "service/TUpdateService.h"
#include "settings/BackupSettings.h"
#include "settings/ProgramFolders.h"
#include "settings/TSettings.h"

namespace {

// The first Ctrl-C asks the running update to stop at its next statement boundary; a second
// one ends the program at once.
TStopRequest gStopRequest;

// Takes Ctrl-C on a thread of its own: the first runs AOnFirst, a second one ends the program
// at once. SIGINT is blocked in every other thread, those the Firebird library starts and the
// isql it runs included: the library would shut every connection down on it, and isql, in the
// same terminal, would end in the middle of a block. Called before any other thread exists.
void TakeInterrupts(void (*AOnFirst)()) {
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  pthread_sigmask(SIG_BLOCK, &interrupt, nullptr);
  std::thread([interrupt, AOnFirst] {
    int received = 0;
    sigwait(&interrupt, &received);
    AOnFirst();
    sigwait(&interrupt, &received);
    std::_Exit(128 + SIGINT);
  }).detach();
}

constexpr int kExitSuccess = 0;
constexpr int kExitFailures = 1;
constexpr int kExitError = 2;

int RunUpdate(const TCommandLine& ACommand) {
  TakeInterrupts([] { gStopRequest.Request(); });
  const std::string iniFile = ACommand.Settings.value_or(GetIniFileName());
  TSettings settings = TSettings::Load(iniFile);
  TUpdateRequest request;
  request.MasterDB = ACommand.Master.value_or(settings.MasterDB);
  request.TargetDB = ACommand.Target.value_or(settings.TargetDB);
  request.IniFileName = iniFile;
  request.DryRun = ACommand.DryRun;
  request.SyncData = !ACommand.NoData;
  request.ExecutableFolder = TProgramFolders::Current().DataFolder;
  request.Stop = &gStopRequest;
  if (!ACommand.NoBackup) {
    request.Backup = LoadBackupOptions(iniFile);
    if (ACommand.BackupDir) request.Backup->Folder = *ACommand.BackupDir;
  }
  // A name missing from the settings is the settings' fault: say where it belongs.
  for (const auto& [value, option, key] : {std::tuple{request.MasterDB, "--master", "MasterDB"},
                                           std::tuple{request.TargetDB, "--target", "TargetDB"}}) {
    if (!value.empty()) continue;
    std::fprintf(stderr, "Error: Database name is missing: no %s given and no %s in section [Databases] of %s\n",
                 option, key, TerminalText(iniFile).c_str());
    return kExitError;
  }

  const bool terminal = isatty(STDERR_FILENO);
  TProgressBar bar(stderr);
  std::string phase;  // what the bar's count is of
  TUpdateEvents events;
  // Log lines carry names and messages from the databases: a name may hold escape sequences.
  events.OnLog = [&](const std::string& line) {
    bar.Clear();
    std::fprintf(stderr, "%s\n", TerminalText(line).c_str());
  };
  events.OnProgress = [&](int value, int max) {
    if (terminal) bar.Show(value, max, phase);
  };
  events.OnStage = [&](TUpdatePhase APhase, const std::string& ADetail, int AValue, int AMax) {
    phase = TerminalText(StageText(APhase, ADetail, 0, 0));
    // A phase without a count (the backup) shows where it stands in words alone.
    if (terminal && AMax <= 0) bar.Show(0, 0, TerminalText(StageText(APhase, ADetail, AValue, AMax)));
  };
  TDataMdIbx connections;
  TUpdateService service(connections, TIsqlLogin::FromEnvironment());
  TUpdateResult result = service.Run(request, events);
  bar.Clear();

  if (ACommand.DryRun) {
    for (const auto& line : result.Script.Items()) WriteDataLine(stdout, line);
  }
  // An update the backup came before can be undone, however it ended.
  if (result.Backup)
    std::fprintf(stderr, "Para desfazer esta atualizacao: qarn-update restore --target %s\n",
                 TerminalText(request.TargetDB).c_str());
  if (!result.ErrorMessage.empty()) {
    std::fprintf(stderr, "Error: %s\n", TerminalText(result.ErrorMessage).c_str());
    const std::string advice = LockFolderAdviceFor(result.ErrorMessage);
    if (!advice.empty()) std::fprintf(stderr, "%s", TerminalText(advice).c_str());
    return kExitError;
  }
  if (!ACommand.DryRun || result.Cancelled) std::printf("%s\n", ClosingMessage(result).c_str());
  // Warnings (keys kept by a contingency index) leave the database usable: only failures,
  // and a run stopped before its end, change the exit status.
  return result.FailureCount > 0 || result.Cancelled ? kExitFailures : kExitSuccess;
}

int RunRestore(const TCommandLine& ACommand) {
  // A restore cannot stop half-way: the first Ctrl-C only says so.
  TakeInterrupts([] { std::fprintf(stderr, "A restauracao nao pode ser interrompida; aguarde o fim.\n"); });
  TRestoreRequest request;
  request.Database = *ACommand.Target;
  request.Login = TIsqlLogin::FromEnvironment();
  request.BackupFile = ACommand.BackupFile.value_or("");
  request.DataFolder = TProgramFolders::Current().DataFolder;
  TBackupEvents events;
  events.OnLog = [](const std::string& line) { std::fprintf(stderr, "%s\n", TerminalText(line).c_str()); };
  try {
    TRestoreResult result = RestoreDatabase(request, events);
    std::printf("Banco restaurado do backup %s\n", TerminalText(result.BackupFile).c_str());
    return kExitSuccess;
  } catch (const std::runtime_error& error) {
    // Refused or failed (the database's own errors included): the message says what stays.
    std::fprintf(stderr, "Error: %s\n", TerminalText(error.what()).c_str());
    return kExitError;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "download")
    return RunDownloadCommand(std::vector<std::string>(argv + 2, argv + argc));
  if (argc > 1 && std::string(argv[1]) == "fleet")
    return RunFleetCommand(std::vector<std::string>(argv + 2, argv + argc));
  TCommandLine command;
  try {
    command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& error) {
    // A usage error: say why and how to call the program.
    std::fprintf(stderr, "qarn-update: %s\n\n%s", TerminalText(error.what()).c_str(), kUsage);
    return kExitError;
  }
  switch (command.Action) {
    case TCommandLine::TAction::Help:
      std::printf("%s", kUsage);
      return kExitSuccess;
    case TCommandLine::TAction::Version:
      std::printf("qarn-update %s\n", QARN_VERSION);
      return kExitSuccess;
    case TCommandLine::TAction::ChangeLog:
      return RunChangeLogCommand();
    case TCommandLine::TAction::Restore:
      return RunRestore(command);
    case TCommandLine::TAction::Update:
      break;
  }
  return RunUpdate(command);
}
