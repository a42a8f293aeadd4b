#include "FleetCommand.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "EUpdaterError.h"
#include "FleetOptions.h"
#include "TerminalText.h"
#include "fleet/FleetReport.h"
#include "fleet/FleetTargets.h"
#include "fleet/TFleetUpdate.h"
#include "settings/BackupSettings.h"
#include "settings/ProgramFolders.h"
#include "settings/TSettings.h"
#include "text/TextRules.h"
#include "text/Utf8.h"

namespace {

constexpr int kExitError = 2;

// Ctrl-C and a polite kill are taken by the command's own thread, one at a time, through
// sigtimedwait: every thread started meanwhile, the workers and the Firebird library's
// included, inherits the block, and so does every isql they start, which therefore finishes
// its batch instead of dying with the terminal's Ctrl-C.
class TBlockedInterrupts {
 public:
  TBlockedInterrupts() {
    sigemptyset(&FSignals);
    sigaddset(&FSignals, SIGINT);
    sigaddset(&FSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &FSignals, &FOld);
  }
  ~TBlockedInterrupts() { pthread_sigmask(SIG_SETMASK, &FOld, nullptr); }
  TBlockedInterrupts(const TBlockedInterrupts&) = delete;
  TBlockedInterrupts& operator=(const TBlockedInterrupts&) = delete;

  // The signal that arrived within the time, or 0.
  int Wait(std::chrono::milliseconds ATime) const {
    timespec timeout{static_cast<time_t>(ATime.count() / 1000),
                     static_cast<long>(ATime.count() % 1000) * 1000000};
    int signal = sigtimedwait(&FSignals, nullptr, &timeout);
    return signal > 0 ? signal : 0;
  }
  // Lets a signal end the process as it would have without the command.
  void Deliver(int ASignal) {
    ::signal(ASignal, SIG_DFL);
    pthread_sigmask(SIG_SETMASK, &FOld, nullptr);
    raise(ASignal);
  }

 private:
  sigset_t FSignals;
  sigset_t FOld;
};

// Standard error, shared by the workers' lines and the progress line.
class TFleetConsole {
 public:
  TFleetConsole() : FTerminal(isatty(STDERR_FILENO)) {}

  void Line(const std::string& AText) {
    std::lock_guard<std::mutex> lock(FMutex);
    ClearLocked();
    std::fprintf(stderr, "%s\n", TerminalText(AText).c_str());
    std::fflush(stderr);
  }
  // The progress line, on a terminal only.
  void Progress(const TFleetProgress& AProgress, double ASeconds) {
    if (!FTerminal) return;
    std::lock_guard<std::mutex> lock(FMutex);
    std::fprintf(stderr, "\r%d/%d concluido(s), %d em execucao, %d com falha ou erro, %s\x1b[K",
                 AProgress.Done, AProgress.Total, AProgress.Running, AProgress.Failed,
                 FormatElapsed(ASeconds).c_str());
    std::fflush(stderr);
    FVisible = true;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(FMutex);
    ClearLocked();
  }

 private:
  void ClearLocked() {
    if (!FVisible) return;
    std::fprintf(stderr, "\r\x1b[K");
    FVisible = false;
  }

  std::mutex FMutex;
  bool FTerminal;
  bool FVisible = false;
};

std::string DefaultReportFolder() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char name[64];
  std::strftime(name, sizeof name, "fleet-%Y%m%d-%H%M%S/", &local);
  return name;
}

}  // namespace

int RunFleetCommand(const std::vector<std::string>& AArguments) {
  TFleetOptions options;
  try {
    options = ParseFleetOptions(AArguments);
  } catch (const std::invalid_argument& error) {
    // A usage error: say why and how to call the command.
    std::fprintf(stderr, "qarn-update: %s\n\n%s", TerminalText(error.what()).c_str(), kFleetUsage);
    return kExitError;
  }
  if (options.Help) {
    std::printf("%s", kFleetUsage);
    return 0;
  }

  TFleetRequest request;
  request.IniFileName = options.Settings.value_or(GetIniFileName());
  request.MasterDB = options.Master.value_or(TSettings::Load(request.IniFileName).MasterDB);
  if (request.MasterDB.empty()) {
    std::fprintf(stderr,
                 "Error: Database name is missing: no --master given and no MasterDB in section "
                 "[Databases] of %s\n",
                 TerminalText(request.IniFileName).c_str());
    return kExitError;
  }
  try {
    request.Targets = ReadFleetTargets(options.Targets);
  } catch (const EUpdaterError& error) {
    // A malformed targets file: nothing runs.
    std::fprintf(stderr, "Error: %s\n", TerminalText(error.what()).c_str());
    return kExitError;
  }
  request.Login = TIsqlLogin::FromEnvironment();
  request.DryRun = options.DryRun;
  request.SyncData = !options.NoData;
  request.Jobs = options.Jobs;
  // Absolute, so that the paths the logs name stay right wherever they are read from, and
  // ending with a separator, as the report files' names are appended to it.
  request.ReportFolder =
      std::filesystem::absolute(options.Report.value_or(DefaultReportFolder())).string();
  if (request.ReportFolder.back() != '/') request.ReportFolder += '/';
  request.Resume = options.Resume;
  // Installed, the program's own folder is no place for isql's temporary files.
  request.ExecutableFolder = TProgramFolders::Current().DataFolder;
  if (!options.NoBackup) {
    request.Backup = LoadBackupOptions(request.IniFileName);
    if (options.BackupDir) request.Backup->Folder = *options.BackupDir;
  }

  TBlockedInterrupts interrupts;
  TFleetConsole console;
  TFleetUpdate fleet(request);
  fleet.OnTargetEnded = [&](const TTargetOutcome& target, const TFleetProgress& progress) {
    console.Line("[" + std::to_string(progress.Done) + "/" + std::to_string(progress.Total) + "] " +
                 target.Name + ": " + StatusCode(target.Status) + " - " +
                 OneLine(ToDisplayText(target.ClosingMessage)));
  };

  const auto start = std::chrono::steady_clock::now();
  std::optional<TFleetOutcome> outcome;
  std::string failure;
  std::atomic<bool> finished{false};
  std::thread runner([&] {
    try {
      outcome = fleet.Run();
    } catch (const EUpdaterError& error) {
      // A report folder that cannot be used: nothing ran.
      failure = error.what();
    }
    finished.store(true);
  });
  int interruptCount = 0;
  while (!finished.load()) {
    if (int signal = interrupts.Wait(std::chrono::milliseconds(200))) {
      ++interruptCount;
      if (interruptCount == 1) {
        fleet.StartNoMore();
        console.Line(
            "Interrompido: nenhum banco novo sera iniciado; os em andamento terminam. "
            "Ctrl-C de novo para para-los.");
      } else if (interruptCount == 2) {
        fleet.StopRunning();
        console.Line("Interrompido de novo: os bancos em andamento param no proximo comando.");
      } else {
        console.Line("Encerrado sem resumo; o diario guarda os bancos concluidos.");
        interrupts.Deliver(signal);
      }
    }
    console.Progress(
        fleet.Progress(),
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  runner.join();
  console.Clear();

  if (!outcome) {
    std::fprintf(stderr, "Error: %s\n", TerminalText(failure).c_str());
    return kExitError;
  }
  std::printf("%s", TerminalText(SummaryTable(*outcome)).c_str());
  std::fflush(stdout);
  const std::string& folder = request.ReportFolder;
  if (!outcome->Master.Error.empty())
    std::fprintf(stderr, "Error: master %s: %s\n", TerminalText(outcome->Master.Database).c_str(),
                 TerminalText(outcome->Master.Error).c_str());
  if (!outcome->JournalError.empty())
    std::fprintf(stderr, "Error: %s\n", TerminalText(outcome->JournalError).c_str());
  try {
    WriteFleetReports(*outcome, folder);
    std::fprintf(stderr, "Relatorio: %ssummary.html\n", TerminalText(folder).c_str());
  } catch (const EUpdaterError& error) {
    // The table above is the summary then; the run's outcome stands.
    std::fprintf(stderr, "Error: %s\n", TerminalText(error.what()).c_str());
    return kExitError;
  }
  return FleetExitStatus(*outcome);
}
