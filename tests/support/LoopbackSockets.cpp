#include "LoopbackSockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

namespace testsupport {

namespace {

sockaddr_in Loopback(unsigned APort) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(APort));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

[[noreturn]] void Fail(const std::string& AWhat) {
  throw std::runtime_error(AWhat + ": " + std::strerror(errno));
}

// A TCP socket bound to a free port of 127.0.0.1; APort receives the port.
int BoundSocket(unsigned& APort) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) Fail("socket");
  sockaddr_in address = Loopback(0);
  socklen_t size = sizeof(address);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    const std::string reason = std::strerror(errno);
    close(fd);
    throw std::runtime_error("bind: " + reason);
  }
  APort = ntohs(address.sin_port);
  return fd;
}

bool WriteAll(int AFd, const char* AData, ssize_t ASize) {
  while (ASize > 0) {
    ssize_t written = send(AFd, AData, static_cast<size_t>(ASize), MSG_NOSIGNAL);
    if (written <= 0) return false;
    AData += written;
    ASize -= written;
  }
  return true;
}

}  // namespace

unsigned FreeLoopbackPort() {
  unsigned port = 0;
  close(BoundSocket(port));
  return port;
}

TClosedPort::TClosedPort() { FSocket = BoundSocket(FPort); }

TClosedPort::~TClosedPort() { close(FSocket); }

TSilentListener::TSilentListener() {
  FSocket = BoundSocket(FPort);
  if (listen(FSocket, 8) != 0) Fail("listen");
}

void TSilentListener::AwaitClient() {
  FClient = accept4(FSocket, nullptr, nullptr, SOCK_CLOEXEC);
  if (FClient < 0) Fail("accept");
}

void TSilentListener::Close() {
  for (int* fd : {&FClient, &FSocket}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

TTcpRelay::TTcpRelay(unsigned AServerPort, std::chrono::milliseconds ALatency)
    : FServerPort(AServerPort), FLatency(ALatency) {
  FListener = BoundSocket(FPort);
  if (listen(FListener, 8) != 0 || pipe2(FStopPipe, O_CLOEXEC) != 0) {
    const std::string reason = std::strerror(errno);
    close(FListener);
    throw std::runtime_error("relay: " + reason);
  }
  FThread = std::thread([this] { Run(); });
}

TTcpRelay::~TTcpRelay() {
  char stop = 0;
  if (write(FStopPipe[1], &stop, 1) != 1) std::terminate();  // the thread could never end
  FThread.join();
  close(FListener);
  close(FStopPipe[0]);
  close(FStopPipe[1]);
}

void TTcpRelay::Run() {
  for (;;) {
    pollfd fds[2] = {{FListener, POLLIN, 0}, {FStopPipe[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[1].revents) return;
    if (fds[0].revents & POLLIN) {
      int client = accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client >= 0) Relay(client);
    }
  }
}

void TTcpRelay::Relay(int AClient) {
  int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Loopback(FServerPort);
  if (server < 0 || connect(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    if (server >= 0) close(server);
    close(AClient);
    return;
  }
  enum class TSpeaker { Nobody, Client, Server } last = TSpeaker::Nobody;
  char buffer[65536];
  for (bool open = true; open;) {
    pollfd fds[3] = {{AClient, POLLIN, 0}, {server, POLLIN, 0}, {FStopPipe[0], POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[2].revents) break;
    for (int side = 0; side < 2 && open; ++side) {
      if (!fds[side].revents) continue;
      ssize_t size = recv(fds[side].fd, buffer, sizeof(buffer), 0);
      if (size <= 0) {
        open = false;
        break;
      }
      const bool fromClient = side == 0;
      const TSpeaker speaker = fromClient ? TSpeaker::Client : TSpeaker::Server;
      if (speaker != last) {
        if (fromClient) ++FRoundTrips;
        if (FLatency.count() > 0) std::this_thread::sleep_for(FLatency);
      }
      last = speaker;
      open = WriteAll(fromClient ? server : AClient, buffer, size);
    }
  }
  close(server);
  close(AClient);
}

}  // namespace testsupport
