#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ChangeLogServer.h"

namespace testsupport {

// Tests against a change-log server: one server per test process (see TChangeLogServer), with
// a fresh database for each test. Skips when the server programs are missing.
class TChangeLogServerTest : public ::testing::Test {
 protected:
  static constexpr const char* kDatabase = TChangeLogServer::kDatabase;
  static constexpr const char* kUser = TChangeLogServer::kUser;
  static constexpr const char* kPassword = TChangeLogServer::kPassword;

  void SetUp() override;
  static void TearDownTestSuite();

  static TMariaDbServer& Server() { return FServer->Server(); }
  void CreateTable(const std::string& ATextType) const { FServer->CreateTable(ATextType); }
  void InsertRow(int AId, const std::string& ATextBytes) const { FServer->InsertRow(AId, ATextBytes); }
  TChangeLogSettings Settings() const { return FServer->Settings(); }

 private:
  static inline std::unique_ptr<TChangeLogServer> FServer;
};

}  // namespace testsupport
