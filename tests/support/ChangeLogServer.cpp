/*
 * Prepares the change-log database on a private MariaDB server through that server's root
 * connection. The constructor creates the reading account and its grant, then ResetDatabase drops
 * and recreates the database with an empty LOGALTERACOES. Tests can then reshape the table, add
 * rows whose text goes in as a hex literal, or replace the table with a view whose reading fails
 * with a chosen message. Settings returns what the client under test needs to reach this server.
 */
#include "ChangeLogServer.h"

#include <utility>

namespace testsupport {

namespace {

// Bytes as a hex literal, two digits per byte: "\xC3\xA9" gives X'C3A9', and no bytes give ''.
std::string HexLiteral(const std::string& ABytes) {
  if (ABytes.empty()) return "''";
  static const char* digits = "0123456789ABCDEF";
  std::string literal = "X'";
  for (unsigned char byte : ABytes) {
    literal += digits[byte >> 4];
    literal += digits[byte & 15];
  }
  return literal + "'";
}

// Text as a quoted SQL literal.
std::string QuotedLiteral(const std::string& AText) {
  std::string literal = "'";
  for (char c : AText) {
    if (c == '\'' || c == '\\') literal += c;  // doubled: '' and \\ stand for themselves
    literal += c;
  }
  return literal + "'";
}

}  // namespace

TChangeLogServer::TChangeLogServer(std::vector<std::string> AServerOptions)
    : FServer(std::move(AServerOptions)) {
  // The grant names the whole database rather than its tables, so it still covers the database
  // that ResetDatabase recreates.
  FServer.Execute(std::string("CREATE USER '") + kUser + "'@'%' IDENTIFIED BY '" + kPassword + "'");
  FServer.Execute(std::string("GRANT SELECT ON ") + kDatabase + ".* TO '" + kUser + "'@'%'");
  ResetDatabase();
}

void TChangeLogServer::ResetDatabase() const {
  FServer.Execute(std::string("DROP DATABASE IF EXISTS ") + kDatabase);
  FServer.Execute(std::string("CREATE DATABASE ") + kDatabase);
  CreateTable("LONGTEXT CHARACTER SET utf8mb4");
}

void TChangeLogServer::CreateTable(const std::string& ATextType) const {
  // The table is dropped first, so this replaces the default table that ResetDatabase made.
  FServer.Execute(std::string("DROP TABLE IF EXISTS ") + kDatabase + ".LOGALTERACOES");
  FServer.Execute(std::string("CREATE TABLE ") + kDatabase +
                  ".LOGALTERACOES (IDALTERACOES INT NOT NULL, DATAALTERACAO DATE, "
                  "TEXTOALTERACOES " + ATextType + ")");
}

void TChangeLogServer::InsertRow(int AId, const std::string& ATextBytes) const {
  // Every row gets the same date, and the text bytes need no quoting or escaping because they go
  // in as a hex literal.
  FServer.Execute(std::string("INSERT INTO ") + kDatabase + ".LOGALTERACOES VALUES (" +
                  std::to_string(AId) + ", '2024-05-01', " + HexLiteral(ATextBytes) + ")");
}

void TChangeLogServer::MakeReadFailWith(const std::string& AMessage) const {
  // A std::string comes first, so each + below joins strings rather than pointers.
  const std::string database = kDatabase;
  // The view takes the table's name, so the table must go first.
  FServer.Execute("DROP TABLE IF EXISTS " + database + ".LOGALTERACOES");
  FServer.Execute("CREATE FUNCTION " + database + ".FALHA() RETURNS INT DETERMINISTIC BEGIN " +
                  "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = " + QuotedLiteral(AMessage) +
                  "; RETURN 1; END");
  FServer.Execute("CREATE VIEW " + database + ".LOGALTERACOES AS SELECT 1 AS IDALTERACOES, " +
                  database + ".FALHA() AS TEXTOALTERACOES");
}

// The host is the loopback address because the server binds only there. The port is its TCP port,
// not the socket that the root connection uses.
TChangeLogSettings TChangeLogServer::Settings() const {
  TChangeLogSettings settings;
  settings.Host = "127.0.0.1";
  settings.Port = FServer.Port();
  settings.Database = kDatabase;
  settings.User = kUser;
  settings.Password = kPassword;
  return settings;
}

}  // namespace testsupport
