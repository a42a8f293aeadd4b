/*
 * Builds the Firebird login from built-in defaults; a set, non-empty ISC_USER or ISC_PASSWORD
 * replaces each one, while an empty variable keeps the default.
 */
#include "apply/IsqlLogin.h"

#include <cstdlib>

namespace {
constexpr const char* kBuiltInUser = "SYSDBA";
constexpr const char* kBuiltInPassword = "quillfern";
}  // namespace

TIsqlLogin TIsqlLogin::FromEnvironment() {
  TIsqlLogin login{kBuiltInUser, kBuiltInPassword};
  if (const char* user = std::getenv("ISC_USER"); user && *user) login.User = user;
  if (const char* password = std::getenv("ISC_PASSWORD"); password && *password)
    login.Password = password;
  return login;
}
