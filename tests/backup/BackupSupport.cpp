/*
 * Helpers for the backup tests: a snapshot of a database that tests compare before and after, the
 * update service run as the fronts run it, a restore, and two small readers of the captured log.
 * StateOf gathers the schema extract, the catalog and every row of the named tables into one
 * comparable value. RunUpdate and Restore hand the engine an OnLog callback that appends each line
 * to the caller's vector. Tests then check those lines with Logged and print them with Joined when
 * an expectation fails.
 */
#include "BackupSupport.h"

#include "TFbConnection.h"

namespace testsupport {

// The SET TERM lines switch isql's statement terminator to ^ so that the semicolons inside the
// procedure body do not end the statement, then switch it back.
const char* const kMasterSql =
    "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), QTY NUMERIC(9,2));\n"
    "CREATE TABLE C (ID INTEGER NOT NULL PRIMARY KEY, NOTE VARCHAR(30));\n"
    "CREATE TABLE NEW_ONE (ID INTEGER NOT NULL PRIMARY KEY);\n"
    "CREATE VIEW V_T AS SELECT ID, NAME FROM T;\n"
    "SET TERM ^ ;\nCREATE PROCEDURE P_T RETURNS (N INTEGER) AS BEGIN N = 1; SUSPEND; END^\n"
    "SET TERM ; ^\n";
const char* const kTargetSql =
    "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));\n"
    "CREATE TABLE C (ID INTEGER NOT NULL PRIMARY KEY, NOTE VARCHAR(30));\n"
    "INSERT INTO T VALUES (1, 'um');\nINSERT INTO T VALUES (2, 'dois');\n"
    "INSERT INTO C VALUES (10, 'do cliente');\n";
// Only T and C exist in the target as kTargetSql builds it, and both hold rows.
const std::vector<std::string> kTargetTables = {"T", "C"};

TDatabaseState StateOf(const TTempDatabase& ADatabase, const std::vector<std::string>& ATables) {
  TDatabaseState state;
  // The schema and catalog are taken from the path before this function opens its own connection.
  state.Schema = ComparableSchema(ADatabase.Path());
  state.Catalog = ComparableCatalog(ADatabase);
  auto connection = ADatabase.Connect();
  // ORDER BY 1 puts rows in a fixed order, so two snapshots compare equal whatever the storage
  // order; the table prefix keeps rows of T and C apart.
  for (const auto& table : ATables)
    for (const auto& row : SelectRows(*connection, "SELECT * FROM " + table + " ORDER BY 1"))
      state.Rows.push_back(table + ": " + row);
  // The connection is closed before returning, because a restore is refused while another
  // connection is attached.
  connection->Close();
  return state;
}

TUpdateResult RunUpdate(const std::string& AMaster, const std::string& ATarget,
                        const std::string& AFolder, const std::optional<TBackupOptions>& ABackup,
                        std::vector<std::string>& ALog, bool ADryRun, const TDatabaseLogin& ALogin) {
  TUpdateRequest request;
  request.MasterDB = AMaster;
  request.TargetDB = ATarget;
  request.TargetLogin = ALogin;
  request.IniFileName = AFolder + "none.ini";
  request.ExecutableFolder = AFolder;
  request.DryRun = ADryRun;
  request.Backup = ABackup;
  TUpdateEvents events;
  // The callback holds a reference to ALog, so it must not be used after the caller's vector is
  // gone.
  events.OnLog = [&](const std::string& line) { ALog.push_back(line); };
  TDataMdIbx connections;
  // The isql login comes from the environment and is separate from ALogin, the login used for the
  // target; the server test sets ISC_USER and ISC_PASSWORD for it.
  return TUpdateService(connections, TIsqlLogin::FromEnvironment()).Run(request, events);
}

void PrintTo(const TDatabaseState& AState, std::ostream* AOut) {
  *AOut << "\n--- schema\n" << AState.Schema << "--- catalog\n" << AState.Catalog << "--- rows\n";
  for (const auto& row : AState.Rows) *AOut << row << "\n";
}

TRestoreResult Restore(const std::string& ADatabase, const std::string& AFolder,
                       std::vector<std::string>& ALog, const std::string& ABackup,
                       const TDatabaseLogin& ALogin) {
  TBackupEvents events;
  events.OnLog = [&](const std::string& line) { ALog.push_back(line); };
  // An empty ABackup leaves the choice of file to RestoreDatabase, which takes the database's last
  // backup recorded in AFolder.
  return RestoreDatabase({ADatabase, ALogin, ABackup, AFolder}, events);
}

bool Logged(const std::vector<std::string>& ALog, const std::string& APiece) {
  for (const auto& line : ALog)
    if (line.rfind(APiece, 0) == 0) return true;
  return false;
}

std::string Joined(const std::vector<std::string>& ALog) {
  std::string text;
  // Each line gets its own newline, and an empty log gives an empty string.
  for (const auto& line : ALog) text += line + "\n";
  return text;
}

}  // namespace testsupport
