#pragma once

#include <string>

// Where the change log is read: the maker's change-log server and the account on it.
//
// The values are built in from the CMake cache variables QARN_CHANGELOG_HOST, _PORT,
// _DATABASE, _USER, _PASSWORD and _REQUIRE_TLS. At run time an environment variable of the
// same name that is set replaces its value, even when it is empty: QARN_CHANGELOG_HOST=""
// turns the read off. QARN_CHANGELOG_REQUIRE_TLS is "1" or "0". The password is never logged,
// shown or put on a command line.
struct TChangeLogSettings {
  std::string Host;  // empty: no server configured, the change log is not read
  unsigned Port = 0;  // 0: the client library's default port
  std::string Database;
  std::string User;
  std::string Password;
  // Connect only over TLS to a server whose certificate the system's store trusts for Host.
  // Without it TLS is still used whenever the server offers it, unverified.
  bool RequireTls = false;

  bool HasHost() const { return !Host.empty(); }

  // The built-in values with the environment's replacements. Raises EChangeLogError when
  // QARN_CHANGELOG_PORT is not a port number or QARN_CHANGELOG_REQUIRE_TLS neither 0 nor 1.
  static TChangeLogSettings FromEnvironment();
  // AValues with the environment's replacements, as above.
  static TChangeLogSettings WithEnvironment(TChangeLogSettings AValues);
  // The built-in values alone.
  static TChangeLogSettings BuiltIn();
};
