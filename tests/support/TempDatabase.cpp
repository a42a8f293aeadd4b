/*
 * Makes throwaway folders with mkdtemp and databases inside them, and runs SQL through the isql-fb
 * process. The SQL goes into a file in a fresh folder, and isql's output file is read back and
 * searched for failures. Connections and queries go through the fb classes as SYSDBA with an empty
 * password.
 */
#include "TempDatabase.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "TFbStatement.h"
#include "TFbTransaction.h"
#include "platform/Platform.h"

namespace testsupport {

TTempFolder::TTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qarn-test-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in the string's own buffer, so pattern holds the real folder name
  // afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  FPath = pattern + "/";
}

TTempFolder::~TTempFolder() {
  std::error_code ignored;  // a folder that cannot be removed only leaves litter behind
  std::filesystem::remove_all(FPath, ignored);
}

void RunIsql(const std::string& sql, const std::string& database, const std::string& clientCharset) {
  TTempFolder folder;
  std::string input = folder.Path() + "input.sql";
  std::string output = folder.Path() + "output.txt";
  // The temporary stream is closed at the end of this statement, before isql reads the file. The
  // appended COMMIT commits the work even when the text has none of its own.
  std::ofstream(input) << sql << "\nCOMMIT;\n";
  std::vector<std::string> args = {"-q", "-b", "-m", "-ch", clientCharset, "-user", "SYSDBA",
                                   "-i", input, "-o", output};
  // With no database named, the SQL itself must create or connect to one, as TTempDatabase's
  // constructor does.
  if (!database.empty()) args.push_back(database);
  auto result = platform::RunProcess("isql-fb", args, {});
  std::stringstream text;
  text << std::ifstream(output).rdbuf();
  // A run counts as failed when the process did not start, exits non-zero, or its output holds
  // "Statement failed" anywhere, even with exit code 0.
  if (!result.Started || result.ExitCode != 0 ||
      text.str().find("Statement failed") != std::string::npos)
    throw std::runtime_error("isql failed: " + text.str() + result.StartError);
}

TTempDatabase::TTempDatabase(const std::string& sql, const std::string& charset,
                             const std::string& clientCharset) {
  FPath = FFolder.Path() + "db.fdb";
  RunIsql("CREATE DATABASE '" + FPath + "' USER 'SYSDBA' DEFAULT CHARACTER SET " + charset +
              ";\n" + sql,
          "", clientCharset);
}

// The database file goes away when FFolder removes its folder; no DROP DATABASE is run.
TTempDatabase::~TTempDatabase() = default;

std::unique_ptr<fb::TFbConnection> TTempDatabase::Connect() const {
  auto connection = std::make_unique<fb::TFbConnection>();
  connection->SetDatabaseName(FPath);
  connection->Params() = {"user_name=SYSDBA", "password=", "lc_ctype=UTF8"};
  connection->Open();
  return connection;
}

std::vector<std::string> SelectRows(fb::TFbConnection& connection, const std::string& sql) {
  fb::TFbTransaction transaction;
  transaction.SetDefaultDatabase(&connection);
  transaction.StartTransaction();
  fb::TFbStatement statement;
  statement.SetDatabase(&connection);
  statement.SetTransaction(&transaction);
  statement.SetSQL(sql);
  statement.ExecQuery();
  std::vector<std::string> rows;
  for (; !statement.Eof(); statement.Next()) {
    std::string row;
    for (int i = 0; i < statement.FieldCount(); ++i)
      row += (i ? "|" : "") + (statement.Field(i).IsNull() ? "<null>" : statement.Field(i).AsString());
    rows.push_back(row);
  }
  statement.Close();
  transaction.Commit();
  return rows;
}

std::string TTempDatabase::QueryText(const std::string& sql) const {
  auto connection = Connect();
  fb::TFbTransaction transaction;
  transaction.SetDefaultDatabase(connection.get());
  transaction.StartTransaction();
  fb::TFbStatement statement;
  statement.SetDatabase(connection.get());
  statement.SetTransaction(&transaction);
  statement.SetSQL(sql);
  statement.ExecQuery();
  // Only the first field of the first row is read; further rows and columns are ignored.
  std::string text = statement.Eof() ? std::string() : statement.Field(0).AsString();
  statement.Close();
  transaction.Commit();
  return text;
}

}  // namespace testsupport
