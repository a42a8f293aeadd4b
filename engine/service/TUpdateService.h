#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "TDataMdIbx.h"
#include "UDBStructureUpdater.h"
#include "apply/IsqlLogin.h"
#include "backup/TDatabaseBackup.h"

// A database login: user name and password.
using TDatabaseLogin = TIsqlLogin;

// What one update command is asked to do.
struct TUpdateRequest {
  std::string MasterDB;
  std::string TargetDB;
  // The logins of the two connections; unset, the service's own login.
  std::optional<TDatabaseLogin> MasterLogin;
  std::optional<TDatabaseLogin> TargetLogin;
  // Where the sync table list is read, unless ReferenceData is given: the list it was read
  // for is taken then, so that one table's rows are never paired with another's.
  std::string IniFileName;
  bool DryRun = false;           // build the script only: nothing is applied or copied
  bool SyncData = true;          // copy the configured reference tables after the structure
  std::string ExecutableFolder;  // isql, temporary files, failure log; empty: the executable's
  std::string FailureLogFile;    // empty: "erros_atualizacao.log" in ExecutableFolder
  // Looked at between statements; a request ends the run early (Cancelled). Borrowed; null:
  // the run cannot be stopped.
  const TStopRequest* Stop = nullptr;
  // The master's catalog and reference rows read beforehand (TReferenceData::Read), shared
  // read-only by several runs; null: read by this run. With both (or the catalog alone when
  // no rows are copied) the run never opens the master.
  std::shared_ptr<const TCatalog> MasterCatalog;
  std::shared_ptr<const TReferenceData> ReferenceData;
  // A backup of the target just before the script's first statement (never in a dry run, nor
  // when the script is empty), recorded in ExecutableFolder; unset: none. A backup that fails
  // ends the run before any statement.
  std::optional<TBackupOptions> Backup;
};

// Sets a connection's database name and its parameter list as every update opens them: the
// login, and UTF-8 both ways, so that the catalog's sources reach the target as the same
// characters, the server converting them to each column's character set.
void ConfigureConnection(fb::TFbConnection& AConnection, const std::string& APath,
                         const TDatabaseLogin& ALogin);

// Which database an error that ended a run is about.
enum class TDatabaseSide { None, Master, Target };

// How it ended.
struct TUpdateResult {
  TStringList Script;
  bool Succeeded = false;    // finished with no recorded failure
  std::string ErrorMessage;  // set when an error ended the run
  int FailureCount = 0;      // failures the script run and the read-back recorded
  std::string FirstFailure;  // the first of them as the failure log has it; empty when none
  int WarningCount = 0;      // keys the script run replaced by a contingency index
  bool Cancelled = false;    // a stop request ended the run before its end
  // Set with ErrorMessage when the error came while opening a connection: which one, and
  // its database name as the request gave it.
  TDatabaseSide ErrorSide = TDatabaseSide::None;
  std::string ErrorDatabase;
  // The logins the operator entered when asked (OnLogin) and the database took: a front may
  // keep them for its next run. Unset when nobody was asked or the answer was refused.
  std::optional<TDatabaseLogin> EnteredMasterLogin;
  std::optional<TDatabaseLogin> EnteredTargetLogin;
  std::optional<TBackupTaken> Backup;  // the backup the run took before its first statement
  bool BackupFailed = false;           // the error is the backup's: nothing was applied
  std::string BackupFailure;           // then why, without ErrorMessage's advice
};

// The closing line of a run that a stop request ended.
inline constexpr const char* kCancelledMessage = "Atualização cancelada pelo operador.";

// The closing message of a run that no error ended: the stop request when one ended it,
// else the failures when there were any, else the warnings when there were any, else plain
// success.
std::string ClosingMessage(const TUpdateResult& AResult);

// Asks for the login of one database before it is opened: AUser and APassword come in as
// configured (the password empty after a refusal) and go out as entered; AReason says why it
// is asked (empty when the configured login lacks a user or a password). False when the
// operator cancels.
using TDatabaseLoginEvent =
    std::function<bool(const std::string& ADatabaseName, const std::string& AReason,
                       std::string& AUser, std::string& APassword)>;

// Why the login is asked for again after the server refused one.
inline constexpr const char* kLoginRefusedReason =
    "O servidor recusou o usuário e a senha. Informe-os de novo.";

// Everything a run reports, each called on the thread that runs the command. Any may be
// left unset.
struct TUpdateEvents {
  TDBStructureUpdaterLogEvent OnLog;
  TDBStructureUpdaterProgressEvent OnProgress;
  // Where the run stands: its phase and how far it has come.
  TDBStructureUpdaterStageEvent OnStage;
  // The connections the run needs are open (the target's, and the master's unless its
  // catalog and rows were given) and the engine exists: the run's own output starts now, so
  // a front clears what the previous run left only here.
  std::function<void()> OnConnected;
  // Each line as it is appended to the update script.
  std::function<void(const std::string& ALine)> OnScriptLine;
  // Asked when a connection's login prompt is on, and again each time the server refuses
  // the login, until the operator cancels; unset, the connection opens as configured.
  TDatabaseLoginEvent OnLogin;
};

// The update command without a window: configures both connections and opens them (master
// first), except the master's when the request gives its catalog and, if rows are copied,
// its reference rows; builds the update script, applies it, copies the configured reference
// tables, reads the target back (what still differs counts among the failures), then releases
// the engine and closes the connections on every way out. An error ends the
// run and comes back as ErrorMessage; when it comes while opening, a connection that did
// open stays open until the next run configures it.
class TUpdateService {
 public:
  TUpdateService(TDataMdIbx& AConnections, TIsqlLogin ALogin)
      : FConnections(AConnections), FLogin(std::move(ALogin)) {}

  TUpdateResult Run(const TUpdateRequest& ARequest, const TUpdateEvents& AEvents);
  TUpdateResult Run(const TUpdateRequest& ARequest, const TDBStructureUpdaterLogEvent& AOnLog,
                    const TDBStructureUpdaterProgressEvent& AOnProgress) {
    TUpdateEvents events;
    events.OnLog = AOnLog;
    events.OnProgress = AOnProgress;
    return Run(ARequest, events);
  }

 private:
  // Closes each connection if open, then sets its name, its three parameter lines and its
  // login prompt.
  void ConfigureDatabases(const TUpdateRequest& ARequest);

  TDataMdIbx& FConnections;
  TIsqlLogin FLogin;
};
