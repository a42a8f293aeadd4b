#pragma once

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TDownloadCommand.h"

// Runs a download command on a thread of its own, so that a window stays alive during the
// transfers and its Pause and Stop reach the running transfer at once. The events of the
// downloader and the command, and AOnDone, are called on that thread.
class TDownloadWorker {
 public:
  // AError is the message of an error that ended the command (then the summary is empty).
  using TDoneEvent = std::function<void(const TDownloadSummary& ASummary, const std::string& AError)>;

  explicit TDownloadWorker(TDownloadCommand& ACommand) : FCommand(ACommand) {}
  // Interrupts a running command (its partial file stays) and waits for the thread.
  ~TDownloadWorker();
  TDownloadWorker(const TDownloadWorker&) = delete;
  TDownloadWorker& operator=(const TDownloadWorker&) = delete;

  // Starts the command over a copy of the rows; waits first for a command that has ended.
  void Start(std::vector<TDownloadRow> ARows, TDoneEvent AOnDone);
  // Waits until the command has ended.
  void Wait();

 private:
  TDownloadCommand& FCommand;
  std::thread FThread;
};
