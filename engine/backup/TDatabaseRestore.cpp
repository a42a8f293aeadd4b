/*
 * Restores a database from a backup and keeps the one it replaces. RestoreDatabase takes the given
 * file or the newest recorded one, and refuses while anyone else is attached. For an embedded
 * file, it then renames the current file aside and restores under its name. For a server's
 * database, it first backs the current one up beside itself as a ".fbk" and then restores over it.
 * Each failure raises EBackupError saying where the previous database now is. Afterwards the
 * restored database must open, and the log says how to get back to the previous one.
 */
#include "TDatabaseRestore.h"

#include "BackupFiles.h"
#include "BackupRecord.h"
#include "DatabaseCheck.h"
#include "EFirebirdError.h"
#include "TFbConnection.h"
#include "TFbService.h"
#include "TFbStatement.h"
#include "TFbTransaction.h"
#include "platform/Platform.h"
#include "text/TextRules.h"

namespace {

// Who else is attached to the database: a line for each attachment but this one and the
// server's own (garbage collector, cache writer).
std::vector<std::string> OtherAttachments(fb::TFbConnection& AConnection) {
  fb::TFbTransaction transaction;
  transaction.SetDefaultDatabase(&AConnection);
  // Read-only, and with nowait it fails rather than waiting on a lock.
  transaction.Params() = {"read", "concurrency", "nowait"};
  transaction.StartTransaction();
  fb::TFbStatement statement;
  statement.SetDatabase(&AConnection);
  statement.SetTransaction(&transaction);
  statement.SetSQL(
      "SELECT TRIM(MON$USER), TRIM(COALESCE(MON$REMOTE_ADDRESS, 'local')), "
      "TRIM(COALESCE(MON$REMOTE_PROCESS, '')) FROM MON$ATTACHMENTS "
      "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0");
  std::vector<std::string> others;
  // Each row becomes "user@address (process)": the address is "local" when there is none, and the
  // bracketed process is left out when it is empty.
  for (statement.ExecQuery(); !statement.Eof(); statement.Next()) {
    std::string process = statement.Field(2).AsString();
    others.push_back(statement.Field(0).AsString() + "@" + statement.Field(1).AsString() +
                     (process.empty() ? "" : " (" + process + ")"));
  }
  statement.Close();
  // Ends the transaction before the caller closes the connection.
  transaction.Commit();
  return others;
}

bool HeldByAnotherProcess(const std::string& AMessage) {
  // Matched on the engine's own message text, the one given when another process holds an embedded
  // file.
  return AMessage.find("Database already opened with engine instance") != std::string::npos;
}

// Refuses, changing nothing, while anyone else is attached. False when an embedded file is no
// database one can attach to at all (missing, damaged): nobody can be attached to it either.
bool CheckNotInUse(const std::string& ADatabase, const TIsqlLogin& ALogin, bool AOnServer,
                   const std::function<void(const std::string&)>& ALog) {
  fb::TFbConnection connection;
  try {
    OpenWithLogin(connection, ADatabase, ALogin);
  } catch (const fb::EFirebirdError& error) {
    // A server's database that does not open is refused, whatever the reason. An embedded file is
    // refused only when another process holds it. Any other failure means a missing or damaged
    // file, and the restore goes on.
    if (AOnServer || HeldByAnotherProcess(error.what()))
      throw EBackupError("O banco " + ADatabase +
                         (HeldByAnotherProcess(error.what())
                              ? " esta aberto por outro programa (acesso embarcado): feche-o e tente de novo"
                              : " nao pode ser aberto para conferir quem esta conectado: " +
                                    std::string(error.what())) +
                         ". Nada foi restaurado.");
    ALog("O banco atual nao abre (" + OneLine(error.what()) + "); ele e guardado como esta.");
    // The caller then decides by whether the file exists whether something is kept aside.
    return false;
  }
  const std::vector<std::string> others = OtherAttachments(connection);
  connection.Close();
  // With nobody else attached the file certainly exists, which is why true also stands for
  // "exists".
  if (others.empty()) return true;
  std::string who;
  for (const auto& other : others) who += (who.empty() ? "" : ", ") + other;
  // The count is cast to int for %d.
  throw EBackupError(Format("O banco %s esta em uso por %d outra(s) conexao(oes): %s. Feche-as e "
                            "tente de novo. Nada foi restaurado.",
                            ADatabase.c_str(), static_cast<int>(others.size()), who.c_str()));
}

void RunService(const fb::TServiceAddress& AAddress, const TIsqlLogin& ALogin,
                const std::function<void(fb::TFbService&)>& AStart) {
  fb::TFbService service(AAddress.ServiceName, ALogin.User, ALogin.Password);
  // The callback chooses the action; Wait returns when the service has finished, and any
  // EFirebirdError reaches the caller.
  AStart(service);
  service.Wait(nullptr);
}

// An embedded file: the database steps aside under a new name, the backup is restored under
// its name, and on failure the step is taken back.
void RestoreLocalFile(const fb::TServiceAddress& AAddress, const TRestoreRequest& ARequest,
                      bool AExists, TRestoreResult& AResult,
                      const std::function<void(const std::string&)>& ALog) {
  const std::string& path = AAddress.DatabasePath;
  if (AExists) {
    // ".fdb", because the database file itself is renamed, not backed up.
    AResult.KeptAs = KeptDatabaseName(path, std::time(nullptr), ".fdb");
    try {
      platform::RenameNoReplace(path, AResult.KeptAs);
    } catch (const std::runtime_error& error) {
      // Nothing has changed yet.
      throw EBackupError("O banco atual nao pode ser guardado com outro nome: " +
                         std::string(error.what()) + ". Nada foi restaurado.");
    }
    ALog("Banco atual guardado como: " + AResult.KeptAs);
  }
  try {
    RunService(AAddress, ARequest.Login, [&](fb::TFbService& AService) {
      // The name is free here: the old file was renamed away, or there never was one.
      AService.StartRestore(AResult.BackupFile, path, false);
    });
  } catch (const fb::EFirebirdError& error) {
    // What the restore made goes; the database it replaced takes its name back.
    platform::DeleteFileIfExists(path);
    std::string back;
    if (AExists) {
      try {
        platform::RenameNoReplace(AResult.KeptAs, path);
        back = " O banco ficou como estava.";
      } catch (const std::runtime_error& renameError) {
        // The rename back failed, so the message says where the previous database lies.
        back = " O banco anterior continua em " + AResult.KeptAs + " (" + renameError.what() + ").";
      }
    }
    throw EBackupError("A restauracao falhou: " + std::string(error.what()) + "." + back);
  }
  // The restore made a new file, so it gets the kept file's owner and mode; failing that is only a
  // warning.
  if (AExists && !platform::CopyOwnerAndMode(AResult.KeptAs, path))
    ALog("[AVISO] O banco restaurado nao recebeu o dono e as permissoes do anterior.");
}

// A server's database: it is backed up beside itself, then replaced by the restore.
void RestoreOnServer(const fb::TServiceAddress& AAddress, const TRestoreRequest& ARequest,
                     TRestoreResult& AResult, const std::function<void(const std::string&)>& ALog) {
  // ".fbk", because on a server the current database is kept as a backup beside it, since its file
  // cannot be renamed from here.
  AResult.KeptAs = KeptDatabaseName(AAddress.DatabasePath, std::time(nullptr), ".fbk");
  AResult.KeptOnServer = true;
  ALog("Guardando o banco atual no servidor: " + AResult.KeptAs);
  try {
    RunService(AAddress, ARequest.Login, [&](fb::TFbService& AService) {
      AService.StartBackup(AAddress.DatabasePath, AResult.KeptAs);
    });
  } catch (const fb::EFirebirdError& error) {
    // The backup of the current database failed before any restore, so the database is unchanged.
    throw EBackupError("O banco atual nao pode ser guardado antes da restauracao: " +
                       std::string(error.what()) + ". Nada foi restaurado.");
  }
  try {
    RunService(AAddress, ARequest.Login, [&](fb::TFbService& AService) {
      // Unlike the local path, this restore writes over the existing database, which the backup
      // above has kept.
      AService.StartRestore(AResult.BackupFile, AAddress.DatabasePath, true);
    });
  } catch (const fb::EFirebirdError& error) {
    throw EBackupError("A restauracao falhou: " + std::string(error.what()) +
                       ". O banco anterior esta guardado no servidor em " + AResult.KeptAs + ".");
  }
}

}  // namespace

TRestoreResult BackupToRestore(const std::string& ADatabase, const std::string& ABackupFile,
                               const std::string& ADataFolder) {
  const TBackupRecord record = TBackupRecord::In(ADataFolder);
  const std::vector<TBackupEntry> entries = record.Of(ADatabase);
  TRestoreResult result;
  // With no file given, the newest recorded backup is taken: entries are oldest first, so back()
  // is the newest.
  if (ABackupFile.empty()) {
    if (entries.empty())
      throw EBackupError("Nenhum backup registrado para " + ADatabase + " (registro: " +
                         record.FileName() + "). Informe o arquivo do backup (--backup).");
    result.BackupFile = entries.back().File;
    result.BackupTime = entries.back().Time;
    return result;
  }
  result.BackupFile = ABackupFile;
  // For a given file, the time comes from the record; the last matching line wins, and an
  // unrecorded file keeps BackupTime 0, which leaves the date out of the log.
  for (const auto& entry : entries)
    if (entry.File == ABackupFile) result.BackupTime = entry.Time;
  return result;
}

TRestoreResult RestoreDatabase(const TRestoreRequest& ARequest, const TBackupEvents& AEvents) {
  auto log = [&](const std::string& AText) {
    if (AEvents.OnLog) AEvents.OnLog(AText);
  };
  TRestoreResult result = BackupToRestore(ARequest.Database, ARequest.BackupFile, ARequest.DataFolder);
  const fb::TServiceAddress address = fb::ServiceAddressOf(ARequest.Database);
  // Only a local backup file can be checked; a server's disk cannot be seen from here.
  if (!address.OnServer && !platform::FileExists(result.BackupFile))
    throw EBackupError("O arquivo de backup nao existe: " + result.BackupFile + ". Nada foi restaurado.");
  log("Restaurando " + ARequest.Database + " do backup " + result.BackupFile +
      (result.BackupTime ? " (de " + RecordTime(result.BackupTime) + ")" : std::string()));
  // A local file that did not open still counts as existing when it is on disk, so a damaged
  // database is kept aside rather than overwritten. On a server, CheckNotInUse either returns true
  // or raises.
  const bool exists = CheckNotInUse(ARequest.Database, ARequest.Login, address.OnServer, log) ||
                      platform::FileExists(address.DatabasePath);
  if (address.OnServer)
    RestoreOnServer(address, ARequest, result, log);
  else
    RestoreLocalFile(address, ARequest, exists, result, log);
  // The restored database opens.
  try {
    // Also waits until the restoring service's attachment has let an embedded file go.
    OpenOnce(ARequest.Database, ARequest.Login);
  } catch (const fb::EFirebirdError& error) {
    throw EBackupError("O banco restaurado nao abre: " + std::string(error.what()) +
                       ". O banco anterior esta em " + result.KeptAs + ".");
  }
  log("Banco restaurado do backup " + result.BackupFile + ".");
  // KeptAs is empty only when no local database existed to keep.
  if (!result.KeptAs.empty())
    log(result.KeptOnServer
            ? "O banco anterior esta guardado no servidor em " + result.KeptAs +
                  "; para voltar a ele: qarn-update restore --target " + ARequest.Database +
                  " --backup " + result.KeptAs
            : "O banco anterior esta guardado em " + result.KeptAs +
                  "; para voltar a ele, com o banco fechado, de a ele o nome " + address.DatabasePath + ".");
  return result;
}
