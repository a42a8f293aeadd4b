/*
 * SetUp skips the test when the server programs are missing, starts the shared server on first use
 * and otherwise only resets its database; suite teardown stops it.
 */
#include "ChangeLogServerFixture.h"

namespace testsupport {

void TChangeLogServerTest::SetUp() {
  if (std::string missing = TMariaDbServer::MissingPrograms(); !missing.empty()) GTEST_SKIP() << missing;
  if (!FServer)
    FServer = std::make_unique<TChangeLogServer>();
  else
    FServer->ResetDatabase();
}

void TChangeLogServerTest::TearDownTestSuite() { FServer.reset(); }

}  // namespace testsupport
