#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "TChangeLogReader.h"
#include "TChangeLogSettings.h"

// How a change-log read ended, as the window shows it.
struct TChangeLogOutcome {
  enum class TKind {
    Read,              // Text holds the change log; empty when there is none or no host is set
    ConnectionFailed,  // no connection: Message is "Erro de Conexão", Detail the reason
    Failed,            // connected, then refused: Message is the server's message
  };
  TKind Kind = TKind::Read;
  std::string Text;     // UTF-8
  std::string Message;  // UTF-8; never holds the password
  std::string Detail;   // ConnectionFailed: the client library's reason, shown below Message
};

using TChangeLogReadDoneEvent = std::function<void(const TChangeLogOutcome&)>;


// One change-log read on a thread of its own that nobody has to wait for: the window can go
// while the read is still pending. The read then ends by itself (bounded by the reader's
// time-outs) and its outcome is dropped. The reader, and with it the connection, lives as
// long as the task: the thread holds it while it runs, whoever started it holds it after.
class TChangeLogReadTask {
 public:
  // Starts a read; AOnDone is called once, on the reading thread, when the read has ended,
  // unless Abandon came first. It must not throw.
  static std::shared_ptr<TChangeLogReadTask> Start(TChangeLogSettings ASettings,
                                                   TChangeLogReadDoneEvent AOnDone);
  // From now on the outcome is dropped; returns at once, never waiting for the read. Once it
  // has returned AOnDone is not running and will not run.
  void Abandon();
  // Reads of this process whose thread has not ended yet.
  static int Running() { return sRunning.load(); }

 private:
  TChangeLogReadTask() = default;

  TChangeLogReader FReader;
  std::mutex FDoneLock;  // held while AOnDone runs, and by Abandon
  TChangeLogReadDoneEvent FOnDone;
  static std::atomic<int> sRunning;
};
