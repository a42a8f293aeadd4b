/*
 * A TCP relay on loopback that forwards each accepted connection to a target port and holds every
 * chunk for a fixed delay in each direction. The constructor binds a free port and starts an
 * accept thread. Each accepted client gets a new connection to the target and two Pump threads,
 * one per direction, each with its own writer thread. Sockets and threads are recorded under
 * FMutex. The destructor stops accepting, shuts every socket down to wake blocked calls, joins all
 * threads, and only then closes the sockets.
 */
#include "LatencyRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <stdexcept>
#include <string>

namespace bench {

namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Port 0 asks the kernel to pick a free port when binding.
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

TLatencyRelay::TLatencyRelay(int targetPort, std::chrono::milliseconds oneWayDelay)
    : FTargetPort(targetPort), FDelay(oneWayDelay) {
  FListener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof(address);
  if (bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(FListener, 16) != 0 ||
      getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("the relay found no free port");
  // getsockname reads back the port the kernel chose.
  FPort = ntohs(address.sin_port);
  FAcceptor = std::thread([this] { Accept(); });
}

TLatencyRelay::~TLatencyRelay() {
  FStopping = true;
  // Shutting the listener down makes the blocked accept fail, so Accept returns.
  shutdown(FListener, SHUT_RDWR);
  FAcceptor.join();
  {
    std::lock_guard<std::mutex> lock(FMutex);
    // Shutting sockets down wakes each recv with 0 or an error, so every Pump queues its end and
    // finishes.
    for (int socket : FSockets) shutdown(socket, SHUT_RDWR);
  }
  for (auto& thread : FThreads) thread.join();
  // Closing only after the joins keeps any thread from using a descriptor that has been closed.
  for (int socket : FSockets) close(socket);
  close(FListener);
}

void TLatencyRelay::Accept() {
  while (!FStopping) {
    int client = accept(FListener, nullptr, nullptr);
    if (client < 0) return;
    int server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in target = Loopback(FTargetPort);
    // A refused target drops only this client; the relay keeps accepting.
    if (connect(server, reinterpret_cast<sockaddr*>(&target), sizeof(target)) != 0) {
      close(client);
      close(server);
      continue;
    }
    int on = 1;
    // TCP_NODELAY stops small chunks from being held back, so the configured delay is the only one
    // added.
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    // The lock orders these updates with the destructor's use of FSockets.
    std::lock_guard<std::mutex> lock(FMutex);
    FSockets.push_back(client);
    FSockets.push_back(server);
    FThreads.emplace_back([this, client, server] { Pump(client, server); });
    FThreads.emplace_back([this, client, server] { Pump(server, client); });
  }
}

// Reads from one side and writes each chunk to the other once its delay has passed; the end of
// one side's data is passed on as the end of the other's.
void TLatencyRelay::Pump(int from, int to) {
  // Due is receive time plus the delay, so chunks overlap rather than add up. With a 5 ms delay,
  // chunks read at 0 and 3 ms leave at 5 and 8 ms.
  struct TChunk {
    std::chrono::steady_clock::time_point Due;
    std::string Bytes;  // empty: the end
  };
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<TChunk> queue;
  std::thread writer([&] {
    for (;;) {
      TChunk chunk;
      {
        std::unique_lock<std::mutex> lock(mutex);
        arrived.wait(lock, [&] { return !queue.empty(); });
        chunk = std::move(queue.front());
        queue.pop_front();
      }
      std::this_thread::sleep_until(chunk.Due);  // the latency this relay exists to add
      if (chunk.Bytes.empty()) {
        // Half-closing passes on the end of data while the opposite direction keeps flowing.
        shutdown(to, SHUT_WR);
        return;
      }
      for (size_t sent = 0; sent < chunk.Bytes.size();) {
        ssize_t count = send(to, chunk.Bytes.data() + sent, chunk.Bytes.size() - sent, MSG_NOSIGNAL);
        // On a send error the rest of this chunk is not sent, and the writer goes on to the next
        // one.
        if (count <= 0) break;
        sent += static_cast<size_t>(count);
      }
    }
  });
  char buffer[65536];
  for (;;) {
    // recv returns 0 at an orderly close and a negative value on error; either becomes the empty
    // end chunk.
    ssize_t count = recv(from, buffer, sizeof(buffer), 0);
    std::lock_guard<std::mutex> lock(mutex);
    queue.push_back({std::chrono::steady_clock::now() + FDelay,
                     count > 0 ? std::string(buffer, static_cast<size_t>(count)) : std::string()});
    arrived.notify_one();
    if (count <= 0) break;
  }
  // The join is needed because the writer uses this frame's queue, mutex and condition variable.
  writer.join();
}

}  // namespace bench
