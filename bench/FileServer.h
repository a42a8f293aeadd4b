#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace bench {

// Serves the files of a folder from disk in 64 KB blocks on 127.0.0.1 and a free port, on a
// thread of its own; counts requests and connections.
class TFileServer {
 public:
  explicit TFileServer(const std::string& folder);
  ~TFileServer();
  int Port() const { return FPort; }
  std::string Url(const std::string& name) const;
  size_t Requests() const;
  size_t Connections() const;

 private:
  std::unique_ptr<httplib::Server> FServer;
  int FPort = 0;
  std::thread FThread;
  mutable std::mutex FMutex;
  size_t FRequests = 0;
  std::set<int> FRemotePorts;
};

}  // namespace bench
