#pragma once

#include <gtest/gtest.h>

#include "FirebirdServer.h"

namespace testsupport {

// A suite of tests sharing one private Firebird server for the life of the suite, SYSDBA's
// password there being APassword. A test skips when the server cannot run here, and never
// talks to a server it did not start.
template <const char* APassword>
class TPrivateServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Server = new TFirebirdServer(APassword); }
  static void TearDownTestSuite() {
    delete Server;
    Server = nullptr;
  }
  void SetUp() override {
    if (!Server->Running()) GTEST_SKIP() << Server->Problem();
  }

  static inline TFirebirdServer* Server = nullptr;
};

}  // namespace testsupport
