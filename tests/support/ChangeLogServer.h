#pragma once

#include <string>
#include <vector>

#include "MariaDbServer.h"
#include "TChangeLogSettings.h"

namespace testsupport {

// A change-log server for tests, whatever their framework: a private MariaDB server with an
// account that may read the database kDatabase, which holds the table LOGALTERACOES
// (IDALTERACOES, DATAALTERACAO, TEXTOALTERACOES) without rows.
class TChangeLogServer {
 public:
  static constexpr const char* kDatabase = "qarn_changelog";
  static constexpr const char* kUser = "qarn_reader";
  static constexpr const char* kPassword = "Qarn-pw-7f3c9e";

  // Starts the server (with these options on its command line, see TMariaDbServer) and makes
  // the account and the database. Raises std::runtime_error.
  explicit TChangeLogServer(std::vector<std::string> AServerOptions = {});

  TMariaDbServer& Server() { return FServer; }
  // Makes the database anew, with LOGALTERACOES empty.
  void ResetDatabase() const;
  // Makes LOGALTERACOES anew with TEXTOALTERACOES of this SQL type.
  void CreateTable(const std::string& ATextType) const;
  // Adds a row whose text is these bytes, stored as they are.
  void InsertRow(int AId, const std::string& ATextBytes) const;
  // Makes LOGALTERACOES a view whose reading fails with AMessage as the server's error text
  // (raised by SIGNAL in a function the view calls).
  void MakeReadFailWith(const std::string& AMessage) const;
  // The server, the database and the account.
  TChangeLogSettings Settings() const;

 private:
  TMariaDbServer FServer;
};

}  // namespace testsupport
