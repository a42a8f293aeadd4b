#pragma once

#include <string>
#include <vector>

#include "TempDatabase.h"

namespace testsupport {

// What one complete structure update (build the script, apply it) left behind.
struct TUpdateOutcome {
  std::vector<std::string> Log;
  std::vector<std::string> Errors;  // the failure list without its header
  std::vector<std::string> Script;
  int WarningCount = 0;
  // The log as one text, a line each: for messages of failed expectations.
  std::string LogText() const;
  bool Logged(const std::string& line) const;
  // True when a line of the log starts with AStart.
  bool LoggedFrom(const std::string& AStart) const;
  // True when the script came out empty: nothing left to do.
  bool UpToDate() const { return Script.empty(); }
};

// Builds the update script of master against target, applies it and reads the target back,
// the way the update command does, with isql's files and the failure log in a folder of its own. Neither
// database may be open elsewhere in this process.
TUpdateOutcome RunStructureUpdate(const TTempDatabase& master, const TTempDatabase& target);

// The structure as a user checks it: isql's extract (isql-fb -x) of the database.
std::string ExtractSchema(const std::string& databasePath);

// The extract, ready to compare with another database's: without the line that names the
// database file, its parts (separated by blank lines) in sorted order, since isql lists objects
// in the order they were made and an update makes them in an order of its own.
std::string ComparableSchema(const std::string& databasePath);

// What the catalog holds beyond the extract, ready to compare with another database's: the
// comments on every kind of object (isql's extract leaves some out), permissions, role
// memberships and roles, generator steps, the linger, the default collation of each
// character set, user collations, each column's own collation and a computed column's result
// type and collation, how each UDF argument is passed, and the index name and order of each
// key. Names the server makes (INTEG_n, RDB$n)
// are left out: they differ from one database to the next. Sorted lines.
std::string ComparableCatalog(const TTempDatabase& database);

}  // namespace testsupport
