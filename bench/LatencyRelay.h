#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace bench {

// A TCP relay on 127.0.0.1 and a free port to a local port, holding back every byte for a fixed
// delay in each direction: a connection costs one round trip more, and so does each request.
class TLatencyRelay {
 public:
  TLatencyRelay(int targetPort, std::chrono::milliseconds oneWayDelay);
  ~TLatencyRelay();
  int Port() const { return FPort; }

 private:
  void Accept();
  void Pump(int from, int to);

  int FTargetPort;
  std::chrono::milliseconds FDelay;
  int FListener = -1;
  int FPort = 0;
  std::atomic<bool> FStopping{false};
  std::mutex FMutex;
  std::vector<int> FSockets;
  std::vector<std::thread> FThreads;
  std::thread FAcceptor;
};

}  // namespace bench
