#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace testsupport {

// A port of 127.0.0.1 that was free a moment ago. Another process may take it before the
// caller does: callers that bind it later must cope with that.
unsigned FreeLoopbackPort();

// A TCP socket bound to a free port of 127.0.0.1, not yet listening; APort receives the port.
// Raises std::runtime_error when the system refuses.
int BoundLoopbackSocket(unsigned& APort);

// A connection to 127.0.0.1:APort (its socket, without Nagle's delay), or -1 when nothing
// accepts it there.
int ConnectLoopback(unsigned APort);

// A socket that owns a port of 127.0.0.1 without listening on it: a connection to Port() is
// refused, and no other process can start listening there meanwhile.
class TClosedPort {
 public:
  TClosedPort();
  ~TClosedPort();
  TClosedPort(const TClosedPort&) = delete;
  TClosedPort& operator=(const TClosedPort&) = delete;
  unsigned Port() const { return FPort; }

 private:
  int FSocket = -1;
  unsigned FPort = 0;
};

// Listens on a port of 127.0.0.1 and never answers: a client that connects waits for its first
// word until Close(), which ends its connection.
class TSilentListener {
 public:
  TSilentListener();
  ~TSilentListener() { Close(); }
  TSilentListener(const TSilentListener&) = delete;
  TSilentListener& operator=(const TSilentListener&) = delete;
  unsigned Port() const { return FPort; }
  // Waits until a client has connected.
  void AwaitClient();
  void Close();

 private:
  int FSocket = -1;
  int FClient = -1;
  unsigned FPort = 0;
};

}  // namespace testsupport
