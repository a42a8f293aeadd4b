#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "TDownloadList.h"
#include "TDownloader.h"

// How a download command ended.
struct TDownloadSummary {
  int RowCount = 0;
  int FailedCount = 0;       // rows whose file did not arrive complete (paused, stopped, failed,
                             // or not started after an interrupt)
  bool Interrupted = false;  // Interrupt ended the command early
  std::string Message;       // the final message
};

extern const char* const kDownloadSuccessMessage;  // "Download concluído com sucesso!"

// The download command: every row of the list, one after the other, through one downloader
// whose events the caller has bound. A paused, stopped or failed transfer counts as a failed
// row (a row without a usable file name, one whose folder cannot be made or one whose file
// does not fit on the disk included) and the command goes on with the next one; the final
// message says how many failed and names them (the name the list gives, else the address,
// else the row's place in the list).
//
// Run blocks its thread (a worker thread under a window). Interrupt may be called from any
// thread and from a signal handler: the running transfer ends as a pause does and no further
// row starts, in this run or a later one.
class TDownloadCommand {
 public:
  using TRowEvent = std::function<void(size_t ARow)>;
  using TRowDoneEvent = std::function<void(size_t ARow, const TDownloadOutcome& AOutcome)>;
  using TLogEvent = std::function<void(const std::string& AText)>;

  explicit TDownloadCommand(TDownloader& ADownloader);
  ~TDownloadCommand();
  TDownloadCommand(const TDownloadCommand&) = delete;
  TDownloadCommand& operator=(const TDownloadCommand&) = delete;

  // The grid's current row follows the row being downloaded.
  void SetOnRow(TRowEvent AHandler) { FOnRow = std::move(AHandler); }
  // How each row's transfer ended, once it has: a row cut short by an error that ends the
  // command too, with that error as its reason.
  void SetOnRowDone(TRowDoneEvent AHandler) { FOnRowDone = std::move(AHandler); }
  // One line for each row that ended: "Arquivo baixado: FILE", or "Arquivo não baixado: FILE
  // (reason)".
  void SetOnLog(TLogEvent AHandler) { FOnLog = std::move(AHandler); }

  // Downloads the rows; a caller on another thread than the list's hands over a copy (as
  // TDownloadWorker does), since the grid may edit the list meanwhile. An EDownloadError of a
  // transfer (a file that cannot be deleted or renamed) ends the command at once and passes to
  // the caller, saying how many rows after it were not tried.
  TDownloadSummary Run(const std::vector<TDownloadRow>& ARows);
  void Interrupt();

  TDownloader& Downloader() { return FDownloader; }

 private:
  TDownloader& FDownloader;
  std::atomic<bool> FInterrupted{false};
  TRowEvent FOnRow;
  TRowDoneEvent FOnRowDone;
  TLogEvent FOnLog;
};
