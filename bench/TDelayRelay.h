#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace bench {

// A TCP relay on 127.0.0.1 that stands for a slow link: every chunk is held for the given
// delay in each direction (so a request and its answer pay twice the delay), while chunks
// still flow one behind another. It counts the round trips: the times a client speaks again
// after the server has answered.
class TDelayRelay {
 public:
  TDelayRelay(int ATargetPort, std::chrono::milliseconds ADelay);
  ~TDelayRelay();
  TDelayRelay(const TDelayRelay&) = delete;
  TDelayRelay& operator=(const TDelayRelay&) = delete;

  int Port() const { return FPort; }
  std::uint64_t RoundTrips() const { return FRoundTrips.load(); }
  void ResetCounters() { FRoundTrips = 0; }

 private:
  void AcceptLoop();
  void Serve(int AClient);

  int FTargetPort;
  std::chrono::milliseconds FDelay;
  int FListener = -1;
  int FPort = 0;
  std::atomic<bool> FStopping{false};
  std::atomic<std::uint64_t> FRoundTrips{0};
  std::thread FAcceptor;
  std::mutex FMutex;
  std::vector<std::thread> FConnections;
  std::vector<int> FSockets;
};

}  // namespace bench
