/*
 * Runs the download subcommand: it parses the options, loads the download list, and links a
 * downloader's monitor and status hooks to one terminal line that is redrawn in place. The
 * command's row and log callbacks go to standard error. It then runs every row under a scoped
 * Ctrl-C handler, which reaches the running command through a global atomic pointer that is set
 * only while the handler object lives. Every text from the list or the servers passes through
 * TerminalText before it is printed. The exit status tells full success, some failures, and errors
 * that end the run apart.
 */
#include "DownloadCommand.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "EDownloadError.h"
#include "FileNames.h"
#include "MonitorFigures.h"
#include "ProgramFiles.h"
#include "TDownloadCommand.h"
#include "TDownloadList.h"
#include "TerminalText.h"
#include "platform/Platform.h"

const char* const kDownloadUsage =
    "Usage: qarn-update download [--list FILE]\n"
    "\n"
    "Downloads every file of the download list, one after the other, into the folder the list\n"
    "names for it. A partial file \"<name>.part\" left by an earlier run is resumed.\n"
    "\n"
    "  --list FILE  the download list (default: ARQUIVOS.XML in the current directory)\n"
    "\n"
    "Ctrl-C ends the run and keeps the partial file of the running transfer for the next run.\n"
    "Exit status: 0 every file arrived, 1 some did not, 2 usage error, unreadable list or error.\n";

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailures = 1;
constexpr int kExitError = 2;

// The signal handler can take no argument, so it reads the command from here; while no handler
// object lives this is null and a signal does nothing through it.
std::atomic<TDownloadCommand*> GRunningCommand{nullptr};

void OnInterruptSignal(int) {
  // Only atomic stores: safe in a signal handler.
  if (TDownloadCommand* command = GRunningCommand.load()) command->Interrupt();
}

// Ctrl-C (and a polite kill) interrupts the command; a second one ends the process at once.
class TInterruptHandler {
 public:
  explicit TInterruptHandler(TDownloadCommand& ACommand) {
    GRunningCommand.store(&ACommand);
    struct sigaction action {};
    action.sa_handler = &OnInterruptSignal;
    // SA_RESETHAND puts each signal's default disposition back after its first delivery, so a
    // second Ctrl-C ends the process instead of reaching the handler again.
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    // The previous dispositions are kept so that the destructor can put them back.
    sigaction(SIGINT, &action, &FOldInt);
    sigaction(SIGTERM, &action, &FOldTerm);
  }
  // The object lives inside the try block of RunDownloadCommand, so this also runs when Run
  // throws.
  ~TInterruptHandler() {
    sigaction(SIGINT, &FOldInt, nullptr);
    sigaction(SIGTERM, &FOldTerm, nullptr);
    GRunningCommand.store(nullptr);
  }
  TInterruptHandler(const TInterruptHandler&) = delete;
  TInterruptHandler& operator=(const TInterruptHandler&) = delete;

 private:
  struct sigaction FOldInt {};
  struct sigaction FOldTerm {};
};

// The running transfer's line on a terminal: a bar, then the window's label text. Redrawn at
// most ten times a second, since a block can be a few kilobytes.
class TTransferLine {
 public:
  explicit TTransferLine(std::FILE* AStream) : FStream(AStream), FFormat(platform::UserNumberFormat()) {}

  void Show(int64_t ABytesToDownload, int64_t ABytesDownloaded, double ASpeed, uint32_t ASec) {
    auto now = std::chrono::steady_clock::now();
    // The final update skips the 100 ms limit, so the bar always ends full: at 2048 of 2048 bytes
    // it draws even 10 ms after the last draw.
    bool last = ABytesToDownload > 0 && ABytesDownloaded >= ABytesToDownload;
    if (FVisible && !last && now - FLastDraw < std::chrono::milliseconds(100)) return;
    FLastDraw = now;
    const int width = 30;
    // Example: 512 of 2048 bytes gives 512*30/2048 = 7 filled cells (7.5 truncated). An unknown
    // size (0) leaves the bar empty, and more bytes than expected are capped at 30.
    int filled = ABytesToDownload > 0 ? static_cast<int>(ABytesDownloaded * width / ABytesToDownload) : 0;
    if (filled > width) filled = width;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(width - filled), '.');
    // The carriage return redraws over the same line, and ESC[K erases whatever a longer earlier
    // text left to its right.
    std::fprintf(FStream, "\r[%s] %s\x1b[K", bar.c_str(),
                 FormatMonitorText(ABytesToDownload, ABytesDownloaded, ASpeed, ASec, FFormat).c_str());
    std::fflush(FStream);
    FVisible = true;
  }
  void Clear() {
    if (!FVisible) return;
    std::fprintf(FStream, "\r\x1b[K");
    FVisible = false;
  }

 private:
  std::FILE* FStream;
  platform::TNumberFormat FFormat;
  bool FVisible = false;
  std::chrono::steady_clock::time_point FLastDraw;
};

struct TDownloadOptions {
  std::string List = kDefaultDownloadList;
  bool Help = false;
};

TDownloadOptions ParseDownloadOptions(const std::vector<std::string>& AArguments) {
  TDownloadOptions options;
  for (size_t i = 0; i < AArguments.size(); ++i) {
    const std::string& arg = AArguments[i];
    if (arg == "--list") {
      // A trailing --list with no value is a usage error; otherwise ++i consumes the value, and a
      // later --list overrides an earlier one.
      if (i + 1 >= AArguments.size()) throw std::invalid_argument("--list needs a value");
      options.List = AArguments[++i];
    } else if (arg == "--help" || arg == "-h") {
      // Parsing goes on after --help, so an unknown option that follows it is still a usage error.
      options.Help = true;
    } else {
      throw std::invalid_argument("unknown option: " + arg);
    }
  }
  return options;
}

}  // namespace

int RunDownloadCommand(const std::vector<std::string>& AArguments) {
  TDownloadOptions options;
  try {
    options = ParseDownloadOptions(AArguments);
  } catch (const std::invalid_argument& error) {
    // A usage error: say why and how to call the command.
    std::fprintf(stderr, "qarn-update: %s\n\n%s", TerminalText(error.what()).c_str(), kDownloadUsage);
    return kExitError;
  }
  if (options.Help) {
    std::printf("%s", kDownloadUsage);
    return kExitSuccess;
  }

  TDownloadList list;
  try {
    list.LoadFromFile(options.List);
  } catch (const EDownloadListError& error) {
    // An unreadable list: nothing to download.
    std::fprintf(stderr, "Error: %s\n", TerminalText(error.what()).c_str());
    return kExitError;
  }

  // Only a terminal gets the transfer line; elsewhere Clear does nothing, as no line was ever
  // shown.
  const bool terminal = isatty(STDERR_FILENO);
  TTransferLine line(stderr);
  TDownloader downloader;
  downloader.SetProtectedFiles(ProgramOwnFiles(options.List));
  // For the default bare file name the parent path is an empty string.
  downloader.SetListFolder(std::filesystem::path(options.List).parent_path().string());
  downloader.SetOnHookMonitor([&](TDownloader&, int64_t toDownload, int64_t downloaded, double speed,
                                  uint32_t, uint32_t, uint32_t sec) {
    if (terminal) line.Show(toDownload, downloaded, speed, sec);
  });
  downloader.SetOnHookStatus([&](TDownloader&, THookSocketReason reason, int64_t, int64_t, TDownloadStatus) {
    // Clearing the line when the socket closes lets the next row's or log's text start at the left
    // margin.
    if (reason == HR_SocketClose) line.Clear();
  });
  TDownloadCommand command(downloader);
  const auto& rows = list.Rows();
  command.SetOnRow([&](size_t row) {
    // The index points into rows, which stays valid because list outlives command.
    const TDownloadRow& item = rows[row];
    // Addresses, names and reasons come from the list and the servers: any may hold escapes.
    std::fprintf(stderr, "Baixando: %s\n", TerminalText(UrlForDisplay(item.URL)).c_str());
  });
  command.SetOnLog([&](const std::string& text) {
    line.Clear();
    std::fprintf(stderr, "%s\n", TerminalText(text).c_str());
  });

  TDownloadSummary summary;
  try {
    TInterruptHandler interrupts(command);
    summary = command.Run(rows);
  } catch (const EDownloadError& error) {
    // An error that ends the command: the remaining rows are not downloaded.
    line.Clear();
    std::fprintf(stderr, "Error: %s\n", TerminalText(error.what()).c_str());
    return kExitError;
  }
  // With no failure the summary goes to standard output; otherwise it goes to standard error and
  // the status is 1.
  if (summary.FailedCount == 0) {
    std::printf("%s\n", summary.Message.c_str());
    return kExitSuccess;
  }
  if (summary.Interrupted)
    std::fprintf(stderr, "Interrompido: o arquivo parcial fica para a próxima execução.\n");
  // The message names the files that did not arrive, as the list gives them.
  std::fprintf(stderr, "%s\n", TerminalText(summary.Message).c_str());
  return kExitFailures;
}
