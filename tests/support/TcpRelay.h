#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

// A TCP relay on 127.0.0.1 and a free port of its own, in front of a server on 127.0.0.1,
// that stands for a slow link: every chunk is held for the given delay in each direction (a
// request and its answer pay twice the delay) while chunks still flow one behind another,
// for any number of connections at once. It counts the round trips: each time a client
// speaks first or again after its server has spoken.
class TTcpRelay {
 public:
  explicit TTcpRelay(unsigned AServerPort,
                     std::chrono::milliseconds ADelay = std::chrono::milliseconds(0));
  ~TTcpRelay();  // stops relaying and closes every socket
  TTcpRelay(const TTcpRelay&) = delete;
  TTcpRelay& operator=(const TTcpRelay&) = delete;

  unsigned Port() const { return FPort; }
  int RoundTrips() const { return static_cast<int>(FRoundTrips.load()); }
  void ResetCounters() { FRoundTrips = 0; }

 private:
  void AcceptLoop();
  void Serve(int AClient);

  unsigned FTargetPort;
  std::chrono::milliseconds FDelay;
  int FListener = -1;
  unsigned FPort = 0;
  std::atomic<bool> FStopping{false};
  std::atomic<std::uint64_t> FRoundTrips{0};
  std::thread FAcceptor;
  std::mutex FMutex;
  std::vector<std::thread> FConnections;
  std::vector<int> FSockets;
};

}  // namespace testsupport
