#pragma once

#include <ctime>
#include <string>

#include "EUpdaterError.h"
#include "UpdaterEvents.h"
#include "apply/IsqlLogin.h"

// Where a database's backups go and how many of them stay.
struct TBackupOptions {
  // The folder of the backup files; empty: "backups/" in the data folder for a database
  // opened embedded, the database's own folder on the server for one a server serves. For
  // such a database the folder is always a path on the server.
  std::string Folder;
  // How many backups of a database stay in this machine's folders, the newest; 0 keeps all.
  int Keep = 5;
  // The name in the backup files' names; empty: the database file's (BackupNameOf).
  std::string Name;
};

// A backup taken.
struct TBackupTaken {
  std::string File;       // as the service manager that wrote it names it
  bool OnServer = false;  // on the server's disk, not this machine's
  std::time_t Time = 0;
};

// A backup that could not be taken, or a restore refused or failed: the message says why.
class EBackupError : public EUpdaterError {
 public:
  using EUpdaterError::EUpdaterError;
  // AMessage as the command line says it; ACause the reason alone, for a front that says in
  // its own terms what to do about it.
  EBackupError(const std::string& AMessage, std::string ACause)
      : EUpdaterError(AMessage), FCause(std::move(ACause)) {}
  // Why it failed, without the advice; the whole message when no cause was given apart.
  std::string Cause() const { return FCause.empty() ? what() : FCause; }

 private:
  std::string FCause;
};

// What a backup or a restore reports, each on the caller's thread; any may be unset.
struct TBackupEvents {
  TDBStructureUpdaterLogEvent OnLog;
  TDBStructureUpdaterStageEvent OnStage;
};

// Takes a logical backup of ADatabase (gbak, run by the service manager that serves the
// database: the embedded engine in this process for a file, the server otherwise) into a new
// file "<name>-<yyyymmdd>-<hhmmss>.fbk" of the backup folder (BackupFolderFor), adds it to
// the record of ADataFolder (TBackupRecord) and removes the database's older backups beyond
// Keep from this machine's folders. A local folder is made when missing and must take a new
// file and have the database's size free. Progress is the phase BackingUp, without a count,
// its detail the size written so far on this machine's disk, once a second. ADataFolder ends
// with a separator.
//
// Raises EBackupError "Backup do banco <name> falhou: <reason>"; a file it left half-written
// on this machine is removed. The backup can be neither cancelled nor stopped half-way: a
// service runs to its end.
TBackupTaken BackupDatabase(const std::string& ADatabase, const TIsqlLogin& ALogin,
                            const TBackupOptions& AOptions, const std::string& ADataFolder,
                            const TBackupEvents& AEvents);

// The backup an update takes before its first statement: BackupDatabase, whose error then
// also says that nothing was applied and how to update without a backup.
TBackupTaken BackupBeforeUpdate(const std::string& ADatabase, const TIsqlLogin& ALogin,
                                const TBackupOptions& AOptions, const std::string& ADataFolder,
                                const TBackupEvents& AEvents);

// Adds the line that names the backup to a failure log the run wrote (a missing file is left
// alone): whoever reads the failures finds the way back.
void NoteBackupInFailureLog(const std::string& AFailureLog, const TBackupTaken& ABackup);
