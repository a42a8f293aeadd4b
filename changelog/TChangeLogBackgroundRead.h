#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "TChangeLogReader.h"
#include "TChangeLogSettings.h"

// How a change-log read ended, as the window shows it.
struct TChangeLogOutcome {
  enum class TKind {
    Read,              // Text holds the change log; empty when there is none or no host is set
    ConnectionFailed,  // the plain message box: Message is "Erro de Conexão"
    Failed,            // the standard error box: Message is the server's message
  };
  TKind Kind = TKind::Read;
  std::string Text;     // UTF-8
  std::string Message;  // UTF-8; never holds the password
  std::string Detail;   // ConnectionFailed: the client library's reason, for a log
};

using TChangeLogReadDoneEvent = std::function<void(const TChangeLogOutcome&)>;

// A change-log read on a thread of its own, so that a slow or unreachable server never holds
// up the window. This object keeps the reader, and with it the connection and the query's
// result, until it is destroyed.
class TChangeLogBackgroundRead {
 public:
  TChangeLogBackgroundRead() = default;
  // Waits for a read still running; that wait is bounded by the reader's time-outs. AOnDone
  // is not called any more once the destruction has begun.
  ~TChangeLogBackgroundRead();
  TChangeLogBackgroundRead(const TChangeLogBackgroundRead&) = delete;
  TChangeLogBackgroundRead& operator=(const TChangeLogBackgroundRead&) = delete;

  // Starts a read and returns at once; AOnDone is called once, on the reading thread, when the
  // read has ended. It must not throw. A read started earlier is waited for first.
  void Start(TChangeLogSettings ASettings, TChangeLogReadDoneEvent AOnDone);

 private:
  void Join();

  TChangeLogReader FReader;
  std::mutex FDoneLock;  // held while AOnDone runs, and by the destructor to stop it
  bool FClosing = false;
  std::thread FThread;
};
