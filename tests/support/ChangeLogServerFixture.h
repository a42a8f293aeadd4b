#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MariaDbServer.h"
#include "TChangeLogSettings.h"

namespace testsupport {

// Tests against a change-log server: a private MariaDB server (one per test process) with a
// fresh database for each test, an account that may read it, and the table LOGALTERACOES
// (IDALTERACOES, DATAALTERACAO, TEXTOALTERACOES) without rows. Skips when the server programs
// are missing.
class TChangeLogServerTest : public ::testing::Test {
 protected:
  static constexpr const char* kDatabase = "qarn_changelog";
  static constexpr const char* kUser = "qarn_reader";
  static constexpr const char* kPassword = "Qarn-pw-7f3c9e";

  void SetUp() override;
  static void TearDownTestSuite();

  static TMariaDbServer& Server() { return *FServer; }
  // Makes LOGALTERACOES anew with TEXTOALTERACOES of this SQL type.
  void CreateTable(const std::string& ATextType) const;
  // Adds a row whose text is these bytes, stored as they are.
  void InsertRow(int AId, const std::string& ATextBytes) const;
  // The server, the database and the account of this test.
  TChangeLogSettings Settings() const;

 private:
  static inline std::unique_ptr<TMariaDbServer> FServer;
};

}  // namespace testsupport
