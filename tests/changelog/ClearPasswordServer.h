#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace testsupport {

// A server on a free port of 127.0.0.1 that greets one client as MySQL 5.7 does (offering the
// native login and no TLS) and, once the client has sent its login, asks it to switch to
// mysql_clear_password, the method that sends the password itself. Whatever comes next, it
// then refuses the login. It keeps every byte the client sent.
class TClearPasswordServer {
 public:
  TClearPasswordServer();
  // Ends the conversation if it still runs.
  ~TClearPasswordServer();
  TClearPasswordServer(const TClearPasswordServer&) = delete;
  TClearPasswordServer& operator=(const TClearPasswordServer&) = delete;

  unsigned Port() const { return FPort; }
  // Waits until the conversation has ended (the client gone, or 10 s without a word from it)
  // and returns what the client sent.
  std::string Received();

 private:
  void Converse();
  // Reads one packet of the client into FReceived; false when the client has gone or fell
  // silent.
  bool ReadPacket(int AClient);

  int FListener = -1;
  unsigned FPort = 0;
  std::atomic<bool> FStopping{false};
  std::string FReceived;
  std::thread FThread;
};

}  // namespace testsupport
