/*
 * A fake MySQL-protocol server on a loopback port that holds one conversation with one client. It
 * sends a greeting offering mysql_native_password without TLS and reads the client's login packet.
 * It then asks the client to switch to mysql_clear_password, reads whatever comes back, and denies
 * access. Every byte the client sends is appended to FReceived, which Received returns once the
 * conversation thread has ended. The constructor starts that thread. FStopping and the silence
 * bound let both the destructor and a test end even when no client turns up or a client stops
 * talking.
 */
#include "ClearPasswordServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "LoopbackSockets.h"

namespace testsupport {

namespace {

// kSilenceMs bounds each wait for a connection or for bytes; silence builds up in kPollMs slices,
// so 10000 / 100 = 100 empty polls end a wait.
constexpr int kSilenceMs = 10000;
constexpr int kPollMs = 100;

// The capabilities of a 5.7 server without TLS: long password and flags, database at
// connect, protocol 4.1, transactions, secure connection, multiple results, plugin login with
// length-encoded data.
constexpr uint32_t kCapabilities =
    0x1 | 0x4 | 0x8 | 0x200 | 0x2000 | 0x8000 | 0x20000 | 0x80000 | 0x200000;

// Writes the ABytes low-order bytes of AValue, least significant first: Little(0x010203, 3) gives
// 03 02 01, and higher bytes are dropped.
std::string Little(uint32_t AValue, int ABytes) {
  std::string bytes;
  for (int i = 0; i < ABytes; ++i) bytes += static_cast<char>((AValue >> (8 * i)) & 0xFF);
  return bytes;
}

// A three-byte little-endian payload length, then the sequence number, then the payload.
std::string Packet(uint8_t ASequence, const std::string& APayload) {
  return Little(static_cast<uint32_t>(APayload.size()), 3) + static_cast<char>(ASequence) +
         APayload;
}

std::string Greeting() {
  std::string payload = "\x0a";
  payload += std::string("5.7.44-qarn-test") + '\0';
  payload += Little(1, 4);  // connection id
  payload += "abcdefgh";    // scramble, first part
  payload += '\0';
  // The capability flags go out in two 16-bit halves, low half here and high half below.
  payload += Little(kCapabilities & 0xFFFF, 2);
  payload += '\x21';             // utf8_general_ci
  payload += Little(0x0002, 2);  // autocommit
  payload += Little(kCapabilities >> 16, 2);
  // The scramble is 8 + 12 bytes plus its terminating zero, which gives the 21 sent here.
  payload += '\x15';  // scramble length, 21
  payload += std::string(10, '\0');
  payload += std::string("ijklmnopqrst") + '\0';  // scramble, second part
  payload += std::string("mysql_native_password") + '\0';
  return Packet(0, payload);
}

// send may write only part of the buffer, hence the loop; MSG_NOSIGNAL turns a closed peer into an
// error return instead of SIGPIPE.
bool SendAll(int AClient, const std::string& ABytes) {
  size_t sent = 0;
  while (sent < ABytes.size()) {
    ssize_t count = send(AClient, ABytes.data() + sent, ABytes.size() - sent, MSG_NOSIGNAL);
    if (count <= 0) return false;
    sent += static_cast<size_t>(count);
  }
  return true;
}

}  // namespace

TClearPasswordServer::TClearPasswordServer() {
  // BoundLoopbackSocket fills FPort; a backlog of 1 is enough for the single client.
  FListener = BoundLoopbackSocket(FPort);
  if (listen(FListener, 1) != 0) {
    const std::string reason = std::strerror(errno);
    // The socket is closed before throwing, because the destructor does not run for a constructor
    // that throws.
    close(FListener);
    throw std::runtime_error("the clear-password server cannot listen: " + reason);
  }
  // The thread starts only once the socket listens, so a client that connects right after
  // construction finds it ready.
  FThread = std::thread([this] { Converse(); });
}

TClearPasswordServer::~TClearPasswordServer() {
  // Setting FStopping ends either polling loop within one kPollMs slice; the listener is closed
  // only after the join, so the thread never polls a closed descriptor.
  FStopping = true;
  if (FThread.joinable()) FThread.join();
  close(FListener);
}

std::string TClearPasswordServer::Received() {
  // Joining first means the conversation is over and nothing else is writing FReceived while it is
  // returned.
  if (FThread.joinable()) FThread.join();
  return FReceived;
}

bool TClearPasswordServer::ReadPacket(int AClient) {
  // Reads until ACount bytes have arrived, or until stopping, silence, or a failed or closed recv;
  // each recv asks only for what is still missing, so nothing past this packet is consumed.
  auto readExactly = [&](size_t ACount, std::string& AOut) {
    int silentMs = 0;
    while (AOut.size() < ACount && !FStopping && silentMs < kSilenceMs) {
      pollfd ready{AClient, POLLIN, 0};
      if (poll(&ready, 1, kPollMs) <= 0) {
        silentMs += kPollMs;
        continue;
      }
      char buffer[4096];
      ssize_t count = recv(AClient, buffer, std::min(sizeof(buffer), ACount - AOut.size()), 0);
      if (count <= 0) return false;
      AOut.append(buffer, static_cast<size_t>(count));
    }
    return AOut.size() == ACount;
  };
  std::string header;
  if (!readExactly(4, header)) {
    // A partial header is still recorded, so tests see whatever the client sent.
    FReceived += header;
    return false;
  }
  // For example, header bytes 25 00 00 give a payload length of 0x25, that is 37 bytes.
  const size_t length = static_cast<unsigned char>(header[0]) |
                        static_cast<unsigned char>(header[1]) << 8 |
                        static_cast<unsigned char>(header[2]) << 16;
  std::string payload;
  const bool whole = readExactly(length, payload);
  // The payload is recorded even when incomplete.
  FReceived += header + payload;
  return whole;
}

void TClearPasswordServer::Converse() {
  int client = -1;
  for (int waitedMs = 0; client < 0 && !FStopping && waitedMs < kSilenceMs; waitedMs += kPollMs) {
    pollfd ready{FListener, POLLIN, 0};
    if (poll(&ready, 1, kPollMs) > 0) client = accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
  }
  if (client < 0) return;
  // A 0xFE packet naming mysql_clear_password is the auth switch request: a client that complied
  // would send its password in the next packet, which the trust test looks for in Received.
  const std::string switchToClearPassword = std::string("\xFE") + "mysql_clear_password" + '\0';
  const std::string accessDenied =
      std::string("\xFF") + Little(1045, 2) + "#28000" + "Access denied";
  // The server's packets carry sequence numbers 0, 2 and 4, with the client's replies as 1 and 3.
  // The chain stops at the first failure, so access is denied only after the client has answered
  // the switch.
  if (SendAll(client, Greeting()) && ReadPacket(client) &&
      SendAll(client, Packet(2, switchToClearPassword)) && ReadPacket(client))
    SendAll(client, Packet(4, accessDenied));
  close(client);
}

}  // namespace testsupport
