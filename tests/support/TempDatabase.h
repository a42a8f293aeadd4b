#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TFbConnection.h"

namespace testsupport {

// A folder of its own under the system's temporary folder, removed with everything in it.
class TTempFolder {
 public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  // Ends with "/".
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

// Runs SQL through the real isql on a database (CREATE DATABASE included, if the text
// holds one). Raises std::runtime_error with isql's output when a statement fails.
// The text goes to the server in `clientCharset` (isql's -ch); NONE hands its bytes over as
// they are.
void RunIsql(const std::string& sql, const std::string& database = "",
             const std::string& clientCharset = "NONE");

// A temporary embedded database made from a short SQL text, dropped on destruction.
// Each object has its own file, so tests can run in parallel.
class TTempDatabase {
 public:
  explicit TTempDatabase(const std::string& sql, const std::string& charset = "NONE",
                         const std::string& clientCharset = "NONE");
  ~TTempDatabase();
  TTempDatabase(const TTempDatabase&) = delete;
  TTempDatabase& operator=(const TTempDatabase&) = delete;

  const std::string& Path() const { return FPath; }
  // An open connection (user SYSDBA, character set UTF8, as the update command opens them).
  std::unique_ptr<fb::TFbConnection> Connect() const;
  // The first column of the first row of a query, as text; empty when there is no row.
  std::string QueryText(const std::string& sql) const;
  // Runs more SQL through isql (the database must not be open embedded elsewhere).
  void Run(const std::string& sql, const std::string& clientCharset = "NONE") const {
    RunIsql(sql, FPath, clientCharset);
  }

 private:
  TTempFolder FFolder;
  std::string FPath;
};

// The rows of a query, each as its columns' texts joined by "|", NULL shown as "<null>".
std::vector<std::string> SelectRows(fb::TFbConnection& connection, const std::string& sql);

}  // namespace testsupport
