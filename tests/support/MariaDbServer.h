#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "TempDatabase.h"

struct st_mysql;

namespace testsupport {

// A private MariaDB server for one test process: a fresh data folder under a temporary folder,
// the server running as root on a free port of 127.0.0.1 with its socket in that folder. It
// dies with the test process, also when that process crashes.
class TMariaDbServer {
 public:
  // Why no server can be started on this machine (its programs are missing); empty when one can.
  static std::string MissingPrograms();

  // Installs the data folder and starts the server, with AServerOptions added to its command
  // line ("--max-allowed-packet=64M"); returns once it takes connections. Raises
  // std::runtime_error with the server's error log when it does not start.
  explicit TMariaDbServer(std::vector<std::string> AServerOptions = {});
  // Stops the server by its pid and removes its files.
  ~TMariaDbServer();
  TMariaDbServer(const TMariaDbServer&) = delete;
  TMariaDbServer& operator=(const TMariaDbServer&) = delete;

  unsigned Port() const { return FPort; }
  // Runs one statement as root through the server's socket. Raises std::runtime_error with
  // the server's message.
  void Execute(const std::string& sql) const;

 private:
  // Starts the server on APort; false when that port was taken meanwhile.
  bool Start(unsigned APort);
  void Stop();

  TTempFolder FFolder;
  std::vector<std::string> FServerOptions;
  pid_t FPid = -1;
  unsigned FPort = 0;
  st_mysql* FRoot = nullptr;
};

}  // namespace testsupport
