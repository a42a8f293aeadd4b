#pragma once

#include <ctime>
#include <string>

#include "TDatabaseBackup.h"

// What a restore is asked to do.
struct TRestoreRequest {
  std::string Database;
  TIsqlLogin Login;
  std::string BackupFile;  // empty: the last backup the record holds for the database
  std::string DataFolder;  // where the record is (ending with a separator)
};

struct TRestoreResult {
  std::string BackupFile;
  std::time_t BackupTime = 0;  // when it was taken, as recorded; 0 when the record does not know
  std::string KeptAs;          // where the database it replaced stays; empty when there was none
  bool KeptOnServer = false;   // KeptAs is a backup on the server's disk
};

// The backup a restore of ADatabase would use: ABackupFile when given (with its time when the
// record knows it), else the last one recorded. Raises EBackupError when the record holds
// none.
TRestoreResult BackupToRestore(const std::string& ADatabase, const std::string& ABackupFile,
                               const std::string& ADataFolder);

// Brings a database back to a backup through the restore service (gbak) of the service
// manager that serves it, once it has checked that no other attachment is on the database.
// The database it replaces is kept first, never deleted, so that the restore can be undone in
// turn: a file opened embedded takes a new name beside itself
// ("<file>-antes-da-restauracao-<yyyymmdd>-<hhmmss>.fdb"), one a server serves is backed up
// beside itself on the server under that name with ".fbk" (the service manager can neither
// rename nor copy a file). Then the restored database is opened once, as a check.
//
// Raises EBackupError when no backup is known, when the database is in use (nothing changed),
// or when the restore fails: an embedded file then gets its own name back; a server's
// database is named with the backup that keeps it.
TRestoreResult RestoreDatabase(const TRestoreRequest& ARequest, const TBackupEvents& AEvents);
