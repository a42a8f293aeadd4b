#pragma once

#include <ctime>
#include <string>
#include <vector>

// One backup as the record holds it.
struct TBackupEntry {
  std::time_t Time = 0;
  std::string Database;  // the database as the backup was asked for
  std::string File;      // as the service manager that wrote it names it
};

// The backups this program has taken, a line each in "backups.tsv" of the data folder (local
// time "YYYY-MM-DD HH:MM:SS", the database and the backup file, separated by tabs, CR LF), so
// that the last backup of a database is found again wherever it went: this machine's disk or a
// server's. Lines are only ever added, each in one write: several runs at once (a fleet's
// targets, two programs) never lose one.
class TBackupRecord {
 public:
  explicit TBackupRecord(std::string AFileName) : FFileName(std::move(AFileName)) {}
  // The record of a data folder (ending with a separator).
  static TBackupRecord In(const std::string& ADataFolder);

  const std::string& FileName() const { return FFileName; }
  // Raises EUpdaterError when the line cannot be written, or when a name holds a tab or a
  // line end (it could not be read back as written).
  void Add(const TBackupEntry& AEntry) const;
  // The backups of a database, under the same name or another one for the same file
  // (fb::SameDatabase), oldest first. A missing file holds none; a line that does not read
  // as a record is skipped.
  std::vector<TBackupEntry> Of(const std::string& ADatabase) const;

 private:
  std::string FFileName;
};

// A local time as the record and the messages write it: "2025-03-01 14:05:09".
std::string RecordTime(std::time_t ATime);
// A local time in a strftime format.
std::string LocalTimeText(std::time_t ATime, const char* AFormat);
