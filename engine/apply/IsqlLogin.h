#pragma once

#include <string>

// The Firebird login that isql and the update service use: the built-in user and password,
// each overridden by the standard variables ISC_USER and ISC_PASSWORD when they are set.
// The password is never logged, shown or put on a command line.
struct TIsqlLogin {
  std::string User;
  std::string Password;

  static TIsqlLogin FromEnvironment();
};
