#include "TDatabaseBackup.h"

#include <chrono>
#include <filesystem>

#include "BackupFiles.h"
#include "BackupRecord.h"
#include "DatabaseCheck.h"
#include "EFirebirdError.h"
#include "TFbService.h"
#include "platform/Platform.h"

namespace {

// Where a backup stands: a phase without a count, since the service tells nothing of its
// progress but through gbak's verbose output, which would cost as much time as the backup
// itself on a large catalog; on this machine's disk, how much of the file it has written.
void ReportBackup(const TBackupEvents& AEvents, const std::string& AFile) {
  std::error_code error;
  const std::uintmax_t size = AFile.empty() ? 0 : std::filesystem::file_size(AFile, error);
  if (AEvents.OnStage) AEvents.OnStage(TUpdatePhase::BackingUp, size && !error ? SizeText(size) : "", 0, 0);
}

// Makes a local backup folder when missing and checks that it has room for the database.
void PrepareLocalFolder(const std::string& AFolder, const std::string& ADatabasePath) {
  namespace fs = std::filesystem;
  std::error_code error;
  // Backups hold the customer's data: a folder made here is its owner's only.
  if (fs::create_directories(AFolder, error)) fs::permissions(AFolder, fs::perms::owner_all, error);
  if (error || !fs::is_directory(AFolder))
    throw EBackupError("a pasta de backup " + AFolder + " nao existe e nao pode ser criada" +
                       (error ? ": " + error.message() : ""));
  // A logical backup is smaller than the database: its size is room enough.
  const std::uintmax_t needed = fs::file_size(ADatabasePath, error);
  if (!error) CheckFreeSpace(AFolder, needed);
}

// Makes the backup's file in a local folder, under a name no other file has: the name is
// taken before the backup starts, so two backups of the same second never meet.
std::string ReserveLocalFile(const std::string& AFolder, const std::string& AName, std::time_t ATime) {
  for (int number = 1;; ++number) {
    const std::string file = AFolder + BackupFileName(AName, ATime, number);
    try {
      if (platform::CreateNewFile(file)) return file;
    } catch (const std::runtime_error& error) {
      // The folder refuses new files: the backup cannot go there.
      throw EBackupError("a pasta de backup nao aceita arquivos novos: " + std::string(error.what()));
    }
  }
}

// A name on a server's disk, whose files cannot be seen from here: one the record does not
// hold yet.
std::string ServerFile(const std::string& AFolder, const std::string& AName, std::time_t ATime,
                       const std::vector<TBackupEntry>& ARecorded) {
  for (int number = 1;; ++number) {
    const std::string file = AFolder + BackupFileName(AName, ATime, number);
    bool taken = false;
    for (const auto& entry : ARecorded) taken = taken || entry.File == file;
    if (!taken) return file;
  }
}

}  // namespace

TBackupTaken BackupDatabase(const std::string& ADatabase, const TIsqlLogin& ALogin,
                            const TBackupOptions& AOptions, const std::string& ADataFolder,
                            const TBackupEvents& AEvents) {
  auto log = [&](const std::string& AText) {
    if (AEvents.OnLog) AEvents.OnLog(AText);
  };
  const fb::TServiceAddress address = fb::ServiceAddressOf(ADatabase);
  const TBackupRecord record = TBackupRecord::In(ADataFolder);
  const std::string name = AOptions.Name.empty() ? BackupNameOf(address.DatabasePath) : AOptions.Name;
  TBackupTaken taken;
  taken.OnServer = address.OnServer;
  taken.Time = std::time(nullptr);
  try {
    const std::string folder = BackupFolderFor(address, AOptions.Folder, ADataFolder);
    if (address.OnServer) {
      taken.File = ServerFile(folder, name, taken.Time, record.Of(ADatabase));
      log("Backup do banco antes da atualizacao, no servidor (o arquivo fica no disco do "
          "servidor, nao nesta maquina): " + taken.File);
    } else {
      PrepareLocalFolder(folder, address.DatabasePath);
      taken.File = ReserveLocalFile(folder, name, taken.Time);
      log("Backup do banco antes da atualizacao: " + taken.File);
    }
    const auto start = std::chrono::steady_clock::now();
    const std::string localFile = address.OnServer ? "" : taken.File;
    ReportBackup(AEvents, localFile);
    try {
      fb::TFbService service(address.ServiceName, ALogin.User, ALogin.Password);
      service.StartBackup(address.DatabasePath, taken.File);
      service.Wait(nullptr, [&] { ReportBackup(AEvents, localFile); });
      if (!address.OnServer) OpenOnce(ADatabase, ALogin);
    } catch (const fb::EFirebirdError& error) {
      // Nothing half-written stays behind on this machine; a server's disk is out of reach.
      if (!address.OnServer) platform::DeleteFileIfExists(taken.File);
      throw EBackupError(error.what());
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::error_code sizeError;
    const std::uintmax_t size = address.OnServer ? 0 : std::filesystem::file_size(taken.File, sizeError);
    log("Backup concluido em " + Decimal(seconds) + " s" +
        (address.OnServer || sizeError ? std::string() : " (" + SizeText(size) + ")") + ": " + taken.File);
  } catch (const EBackupError& error) {
    throw EBackupError("Backup do banco " + name + " falhou: " + error.what(), error.what());
  }
  try {
    record.Add({taken.Time, ADatabase, taken.File});
  } catch (const EUpdaterError& error) {
    // The backup stands; only "restore" without --backup will not find it.
    log("[AVISO] " + std::string(error.what()) + ". Para restaurar este backup, informe o arquivo.");
  }
  if (address.OnServer) {
    if (AOptions.Keep > 0)
      log("Backups antigos no servidor nao sao removidos por este programa (Keep= vale para "
          "pastas desta maquina).");
  } else {
    RemoveOlderBackups(record.Of(ADatabase), AOptions.Keep, log);
  }
  return taken;
}

TBackupTaken BackupBeforeUpdate(const std::string& ADatabase, const TIsqlLogin& ALogin,
                                const TBackupOptions& AOptions, const std::string& ADataFolder,
                                const TBackupEvents& AEvents) {
  try {
    return BackupDatabase(ADatabase, ALogin, AOptions, ADataFolder, AEvents);
  } catch (const EBackupError& error) {
    throw EBackupError(std::string(error.what()) +
                       ". Nada foi aplicado ao banco. Para atualizar sem backup, use --no-backup "
                       "(na janela, desmarque \"Fazer backup antes de atualizar\"); para outra "
                       "pasta, [Backup] Folder= ou --backup-dir.",
                       error.Cause());
  }
}

void NoteBackupInFailureLog(const std::string& AFailureLog, const TBackupTaken& ABackup) {
  if (!platform::FileExists(AFailureLog)) return;
  try {
    platform::AppendToFile(AFailureLog, "Backup do banco antes da atualizacao: " + ABackup.File +
                                            (ABackup.OnServer ? " (no servidor)" : "") + "\r\n");
  } catch (const std::runtime_error&) {
    // The failure log stands as written; the run's log names the backup all the same.
  }
}
