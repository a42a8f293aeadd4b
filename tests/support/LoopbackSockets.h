#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace testsupport {

// A port of 127.0.0.1 that was free a moment ago. Another process may take it before the
// caller does: callers that bind it later must cope with that.
unsigned FreeLoopbackPort();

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

// Passes the connections made to Port() on to a server on 127.0.0.1, one connection at a
// time, and counts the round trips: each time the client speaks after the server (or first),
// that is one. ALatency holds back each turn, in either direction, as a distant server would.
class TTcpRelay {
 public:
  explicit TTcpRelay(unsigned AServerPort,
                     std::chrono::milliseconds ALatency = std::chrono::milliseconds(0));
  ~TTcpRelay();  // stops relaying and closes every socket
  TTcpRelay(const TTcpRelay&) = delete;
  TTcpRelay& operator=(const TTcpRelay&) = delete;
  unsigned Port() const { return FPort; }
  int RoundTrips() const { return FRoundTrips; }

 private:
  void Run();
  // Relays one accepted connection until either side closes it or the relay stops.
  void Relay(int AClient);

  unsigned FServerPort;
  std::chrono::milliseconds FLatency;
  int FListener = -1;
  int FStopPipe[2] = {-1, -1};
  unsigned FPort = 0;
  std::atomic<int> FRoundTrips{0};
  std::thread FThread;
};

}  // namespace testsupport
