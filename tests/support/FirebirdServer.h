#pragma once

#include <string>

#include "TempDatabase.h"

namespace testsupport {

// A private Firebird server on 127.0.0.1 and a free port of its own, for the life of the
// object: its own configuration, security database (SYSDBA with the given password) and lock
// folder, so it neither disturbs nor meets a server the machine may run. Stopped, guardian
// first, when the object dies.
class TFirebirdServer {
 public:
  explicit TFirebirdServer(const std::string& APassword);
  ~TFirebirdServer();
  TFirebirdServer(const TFirebirdServer&) = delete;
  TFirebirdServer& operator=(const TFirebirdServer&) = delete;

  // False when the server could not be started; Problem() says why.
  bool Running() const { return FServerPid > 0; }
  const std::string& Problem() const { return FProblem; }
  int Port() const { return FPort; }
  // The name under which a client reaches a database file through this server.
  std::string DatabaseName(const std::string& APath) const;
  // Opens AConnection to the database file APath through this server as SYSDBA, the
  // connection's character set UTF8 when AUtf8, otherwise the server's default. Throws as
  // TFbConnection::Open does.
  void Open(fb::TFbConnection& AConnection, const std::string& APath, bool AUtf8 = true) const;

 private:
  void Start(const std::string& APassword);
  void Stop();

  TTempFolder FRoot;
  int FPort = 0;
  int FServerPid = 0;
  std::string FPassword;
  std::string FProblem;
};


}  // namespace testsupport
