#include "TDownloadWorker.h"

#include <exception>

TDownloadWorker::~TDownloadWorker() {
  if (FThread.joinable()) FCommand.Interrupt();
  Wait();
}

void TDownloadWorker::Wait() {
  if (FThread.joinable()) FThread.join();
}

void TDownloadWorker::Start(std::vector<TDownloadRow> ARows, TDoneEvent AOnDone) {
  Wait();
  FThread = std::thread([this, rows = std::move(ARows), onDone = std::move(AOnDone)] {
    TDownloadSummary summary;
    std::string error;
    try {
      summary = FCommand.Run(rows);
    } catch (const std::exception& failure) {
      // The thread is the command's end: its error goes to whoever shows it, not into the void.
      error = failure.what();
    }
    if (onDone) onDone(summary, error);
  });
}
