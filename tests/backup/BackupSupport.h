#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "TempDatabase.h"
#include "UpdateRun.h"
#include "backup/TDatabaseRestore.h"
#include "service/TUpdateService.h"

namespace testsupport {

// What a user compares to see that a database is as it was: the extract (isql-fb -x), the
// catalog rows it leaves out, and every row of the tables named.
struct TDatabaseState {
  std::string Schema;
  std::string Catalog;
  std::vector<std::string> Rows;
  bool operator==(const TDatabaseState&) const = default;
};
// For failed expectations: the texts themselves.
void PrintTo(const TDatabaseState& AState, std::ostream* AOut);
TDatabaseState StateOf(const TTempDatabase& ADatabase, const std::vector<std::string>& ATables);

// A master ahead of the target of TargetSql by a column, a table, a view and a procedure, and
// a target with rows of the customer's own.
extern const char* const kMasterSql;
extern const char* const kTargetSql;
extern const std::vector<std::string> kTargetTables;

// The update command as the fronts run it, with isql's files, the failure log and the backup
// record in AFolder; its log lines in ALog.
TUpdateResult RunUpdate(const std::string& AMaster, const std::string& ATarget,
                        const std::string& AFolder, const std::optional<TBackupOptions>& ABackup,
                        std::vector<std::string>& ALog, bool ADryRun = false,
                        const TDatabaseLogin& ALogin = TIsqlLogin::FromEnvironment());

// RestoreDatabase of a database's last backup (or ABackup) recorded in AFolder, its log lines
// in ALog.
TRestoreResult Restore(const std::string& ADatabase, const std::string& AFolder,
                       std::vector<std::string>& ALog, const std::string& ABackup = "",
                       const TDatabaseLogin& ALogin = TIsqlLogin::FromEnvironment());

// True when a line of the log starts with APiece.
bool Logged(const std::vector<std::string>& ALog, const std::string& APiece);
std::string Joined(const std::vector<std::string>& ALog);

}  // namespace testsupport
