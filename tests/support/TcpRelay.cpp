/*
 * Relays loopback TCP connections to a target port with a delay. Each accepted client gets a
 * connection of its own to the target and two TPipe objects, one per direction, each with a reader
 * and a writer thread. A reader stamps every chunk with a due time and queues it, and its writer
 * sleeps until that time before sending. The two pipes of a connection share a last-speaker flag,
 * and only the client-to-server pipe counts round trips from it. The destructor stops the acceptor
 * first, then shuts every socket down so that blocked reads end, joins the connection threads, and
 * only then closes the descriptors.
 */
#include "TcpRelay.h"

#include "LoopbackSockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <stdexcept>
#include <string>

namespace testsupport {

namespace {

using TClock = std::chrono::steady_clock;

// One direction of one connection: chunks read from `from` are written to `to` once their
// delay has passed.
class TPipe {
 public:
  TPipe(int AFrom, int ATo, std::chrono::milliseconds ADelay, std::atomic<int>& ALastSpeaker,
        int ASide, std::atomic<std::uint64_t>* ATurns)
      : FFrom(AFrom), FTo(ATo), FDelay(ADelay), FLastSpeaker(ALastSpeaker), FSide(ASide),
        FTurns(ATurns) {}

  // Reading ends at end of stream or on error. FClosed then wakes the writer, which drains the
  // queue before it returns, and the half-close passes end of stream on, which ends the opposite
  // pipe's read.
  void Run() {
    std::thread writer([this] { WriteLoop(); });
    char buffer[65536];
    for (;;) {
      ssize_t n = read(FFrom, buffer, sizeof(buffer));
      if (n <= 0) break;
      // exchange returns the side of the previous chunk, so a turn is counted only when that chunk
      // came from the other direction. With lastSpeaker starting at 1, client chunks A and B, a
      // server reply, then client chunk C give two turns.
      if (FTurns && FLastSpeaker.exchange(FSide) != FSide) ++*FTurns;
      if (!FTurns) FLastSpeaker = FSide;
      std::lock_guard<std::mutex> lock(FMutex);
      // The due time is fixed on arrival, so every chunk waits FDelay from its own read and not
      // behind the delay of the chunk ahead of it.
      FQueue.push_back({TClock::now() + FDelay, std::string(buffer, static_cast<size_t>(n))});
      FReady.notify_one();
    }
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FClosed = true;
      FReady.notify_one();
    }
    writer.join();
    shutdown(FTo, SHUT_WR);
  }

 private:
  struct TChunk {
    TClock::time_point Due;
    std::string Bytes;
  };

  void WriteLoop() {
    for (;;) {
      TChunk chunk;
      {
        std::unique_lock<std::mutex> lock(FMutex);
        FReady.wait(lock, [this] { return FClosed || !FQueue.empty(); });
        // The writer returns only once the pipe is closed and nothing is left, so queued chunks
        // are still sent after input ends.
        if (FQueue.empty()) return;
        chunk = std::move(FQueue.front());
        FQueue.pop_front();
      }
      std::this_thread::sleep_until(chunk.Due);
      size_t sent = 0;
      while (sent < chunk.Bytes.size()) {
        ssize_t n = send(FTo, chunk.Bytes.data() + sent, chunk.Bytes.size() - sent, MSG_NOSIGNAL);
        // When a send fails, this writer stops while the reader goes on until its own read ends.
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
      }
    }
  }

  int FFrom, FTo;
  std::chrono::milliseconds FDelay;
  std::atomic<int>& FLastSpeaker;
  int FSide;
  std::atomic<std::uint64_t>* FTurns;
  std::mutex FMutex;
  std::condition_variable FReady;
  std::deque<TChunk> FQueue;
  bool FClosed = false;
};

}  // namespace

// The zeroed address asks for port 0, so the system picks a free port, which getsockname reads
// back. The acceptor starts only after FPort is set.
TTcpRelay::TTcpRelay(unsigned AServerPort, std::chrono::milliseconds ADelay)
    : FTargetPort(AServerPort), FDelay(ADelay) {
  FListener = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(FListener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(FListener, 16) != 0)
    throw std::runtime_error("the relay cannot listen");
  socklen_t length = sizeof(address);
  getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length);
  FPort = ntohs(address.sin_port);
  FAcceptor = std::thread([this] { AcceptLoop(); });
}

TTcpRelay::~TTcpRelay() {
  FStopping = true;
  shutdown(FListener, SHUT_RDWR);
  close(FListener);
  FAcceptor.join();
  {
    std::lock_guard<std::mutex> lock(FMutex);
    for (int fd : FSockets) shutdown(fd, SHUT_RDWR);
  }
  for (auto& t : FConnections) t.join();
  for (int fd : FSockets) close(fd);
}

void TTcpRelay::AcceptLoop() {
  while (!FStopping) {
    pollfd p{FListener, POLLIN, 0};
    // The 100 ms timeout lets the loop see FStopping soon after the destructor sets it.
    if (poll(&p, 1, 100) <= 0) continue;
    int client = accept(FListener, nullptr, nullptr);
    if (client < 0) continue;
    int one = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    std::lock_guard<std::mutex> lock(FMutex);
    FSockets.push_back(client);
    // Sockets and threads are recorded under FMutex, which the destructor takes while shutting the
    // sockets down.
    FConnections.emplace_back([this, client] { Serve(client); });
  }
}

void TTcpRelay::Serve(int AClient) {
  int server = ConnectLoopback(FTargetPort);
  // When the target cannot be reached, this thread ends at once and the client socket stays open
  // until the destructor.
  if (server < 0) return;
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FSockets.push_back(server);
  }
  std::atomic<int> lastSpeaker{1};  // the server "spoke" last: the first request is a turn
  TPipe up(AClient, server, FDelay, lastSpeaker, 0, &FRoundTrips);
  TPipe down(server, AClient, FDelay, lastSpeaker, 1, nullptr);
  // Both pipes and lastSpeaker are locals of this frame, so Serve must join the answering thread
  // before it returns.
  std::thread answers([&] { down.Run(); });
  up.Run();
  answers.join();
}

}  // namespace testsupport
