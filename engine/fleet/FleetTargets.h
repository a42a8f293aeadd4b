#pragma once

#include <optional>
#include <string>
#include <vector>

// One customer database of a fleet, as a line of the targets file names it.
struct TFleetTarget {
  std::string Name;      // unique in the fleet; also the base name of its report files
  std::string Database;  // a file path or a server database name
  int Line = 0;          // its line in the targets file
  // The login of the line's settings file ([Login] User= and Password=), each part that
  // the file gives; the fleet's login fills in what it does not.
  std::optional<std::string> User;
  std::optional<std::string> Password;
};

// Reads a targets file: one target a line, "NAME<TAB>DATABASE", "NAME<TAB>DATABASE<TAB>
// SETTINGS" or just "DATABASE" (the name is then the database's file name); blank lines and
// lines whose first non-blank character is '#' are skipped. A relative SETTINGS path is taken
// from the targets file's folder. Raises EUpdaterError naming the file and the line for the
// first line that is malformed: too many columns, an empty column, a name that cannot serve
// as a file name, a name or a database that an earlier line holds already (names without
// regard to the letter case of a to z), a name whose report files would be those of an
// earlier line's (TargetReportFiles, case ignored the same way), a settings file
// that cannot be read or holds no login. An unreadable targets file and one without any
// target are errors too.
std::vector<TFleetTarget> ReadFleetTargets(const std::string& AFileName);

// The name a target without one takes: the last part of its database name (after the last
// '/', '\' or ':').
std::string TargetNameFromDatabase(const std::string& ADatabase);

// Why a name cannot name a target's report files; empty when it can. Names must be usable as
// file names on Linux and Windows alike.
std::string InvalidTargetNameReason(const std::string& AName);

// A database name as reports show it: any "user:password@" of a URL-like name is removed.
std::string DatabaseForReport(const std::string& ADatabase);
