/*
 * Helpers over TCP sockets on 127.0.0.1. BoundLoopbackSocket binds port 0 so the kernel picks a
 * free port, then reads that port back. FreeLoopbackPort closes such a socket at once, TClosedPort
 * keeps it bound without listening, and TSilentListener listens, accepts one client and never
 * writes. ConnectLoopback is the client side, used to probe these ports or talk to them.
 */
#include "LoopbackSockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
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

// errno is read here, so this must be called straight after the failing call.
[[noreturn]] void Fail(const std::string& AWhat) {
  throw std::runtime_error(AWhat + ": " + std::strerror(errno));
}

}  // namespace

int BoundLoopbackSocket(unsigned& APort) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) Fail("socket");
  // Port 0 lets the kernel choose, and getsockname then reports which port it chose.
  sockaddr_in address = Loopback(0);
  socklen_t size = sizeof(address);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    // errno is saved before close, which may change it.
    const std::string reason = std::strerror(errno);
    close(fd);
    throw std::runtime_error("bind: " + reason);
  }
  APort = ntohs(address.sin_port);
  return fd;
}

unsigned FreeLoopbackPort() {
  unsigned port = 0;
  close(BoundLoopbackSocket(port));
  return port;
}

// A connect that fails or is refused closes the socket and gives -1.
int ConnectLoopback(unsigned APort) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(APort));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return -1;
  }
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  return fd;
}

TClosedPort::TClosedPort() { FSocket = BoundLoopbackSocket(FPort); }

TClosedPort::~TClosedPort() { close(FSocket); }

TSilentListener::TSilentListener() {
  FSocket = BoundLoopbackSocket(FPort);
  if (listen(FSocket, 8) != 0) Fail("listen");
}

void TSilentListener::AwaitClient() {
  FClient = accept4(FSocket, nullptr, nullptr, SOCK_CLOEXEC);
  if (FClient < 0) Fail("accept");
}

void TSilentListener::Close() {
  // Each descriptor becomes -1 once closed, so Close can run again, as the destructor does after
  // an explicit call.
  for (int* fd : {&FClient, &FSocket}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

}  // namespace testsupport
