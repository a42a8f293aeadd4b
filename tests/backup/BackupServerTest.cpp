#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "BackupSupport.h"
#include "PrivateServerTest.h"
#include "ScopedEnvironment.h"
#include "TcpRelay.h"
#include "backup/TDatabaseRestore.h"
#include "platform/Platform.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

constexpr char kPassword[] = "qarn-backup-servidor";

// The service manager of a private server on a port of its own: the backup and the restore
// run inside the server, on its disk (this machine's, here, so the tests can look).
class BackupServer : public TPrivateServerTest<kPassword> {
 protected:
  const TDatabaseLogin Login{"SYSDBA", kPassword};
};

TEST_F(BackupServer, AnUpdateTakesOneOnTheServerAndRestoreBringsBackTheEarlierState) {
  TScopedEnvironment environment;
  environment.Set("ISC_USER", "SYSDBA");
  environment.Set("ISC_PASSWORD", kPassword);
  TTempDatabase master(kMasterSql);
  TTempDatabase target(kTargetSql);
  TTempFolder folder;
  const TDatabaseState before = StateOf(target, kTargetTables);
  const std::string name = Server->DatabaseName(target.Path());

  // Through a relay that counts round trips: the service's output comes in blocks, not a
  // round trip per line of gbak's.
  TTcpRelay relay(static_cast<unsigned>(Server->Port()));
  const std::string relayed = "127.0.0.1/" + std::to_string(relay.Port()) + ":" + target.Path();
  std::vector<std::string> log;
  TUpdateResult result = RunUpdate(master.Path(), relayed, folder.Path(), TBackupOptions{}, log,
                                   false, Login);
  ASSERT_EQ(result.ErrorMessage, "") << Joined(log);
  ASSERT_TRUE(result.Backup);
  EXPECT_TRUE(result.Backup->OnServer);
  // By default beside the database, on the server's disk; the log says where it is.
  EXPECT_EQ(fs::path(result.Backup->File).parent_path(), fs::path(target.Path()).parent_path());
  EXPECT_TRUE(platform::FileExists(result.Backup->File));
  EXPECT_TRUE(Logged(log, "Backup do banco antes da atualizacao, no servidor (o arquivo fica no disco do servidor"))
      << Joined(log);
  EXPECT_NE(StateOf(target, kTargetTables).Schema, before.Schema);

  relay.ResetCounters();
  TBackupEvents quiet;
  const auto started = std::chrono::steady_clock::now();
  BackupDatabase(relayed, Login, {}, folder.Path(), quiet);
  // Seven to nine for a backup done within a second (the relay counts turns of speech, and the
  // client's and the server's packets do not always fall into the same turns), and one query
  // more for each further second the server worked: never one per line of gbak's verbose
  // output, nearly fifty lines even for a database of one table.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::steady_clock::now() - started)
                           .count();
  EXPECT_LE(relay.RoundTrips(), 10 + seconds) << "the backup took " << seconds << " s";

  std::vector<std::string> restoreLog;
  // Under the relay's name or the server's own, it is the same database's last backup.
  const TRestoreResult restored = Restore(name, folder.Path(), restoreLog, "", Login);
  EXPECT_NE(restored.BackupFile, result.Backup->File);
  EXPECT_EQ(StateOf(target, kTargetTables).Schema, ComparableSchema(master.Path()));
  Restore(name, folder.Path(), restoreLog, result.Backup->File, Login);
  EXPECT_EQ(StateOf(target, kTargetTables), before) << Joined(restoreLog);
  // The database each restore replaced stays on the server as a backup beside it.
  EXPECT_TRUE(restored.KeptOnServer);
  EXPECT_TRUE(platform::FileExists(restored.KeptAs));
  EXPECT_EQ(fs::path(restored.KeptAs).parent_path(), fs::path(target.Path()).parent_path());
}

TEST_F(BackupServer, ABackupTheServerCannotWriteStopsTheRunBeforeAnyStatement) {
  TTempDatabase master(kMasterSql);
  TTempDatabase target(kTargetSql);
  TTempFolder folder;
  const TDatabaseState before = StateOf(target, kTargetTables);
  std::vector<std::string> log;
  TUpdateResult result =
      RunUpdate(master.Path(), Server->DatabaseName(target.Path()), folder.Path(),
                TBackupOptions{folder.Path() + "missing-folder", 5, ""}, log, false, Login);
  EXPECT_TRUE(result.BackupFailed);
  // The server's own words, and the way on without a backup.
  EXPECT_NE(result.ErrorMessage.find("cannot open backup file " + folder.Path() + "missing-folder/"),
            std::string::npos)
      << result.ErrorMessage;
  EXPECT_NE(result.ErrorMessage.find("--no-backup"), std::string::npos);
  EXPECT_FALSE(Logged(log, "Executando")) << Joined(log);
  EXPECT_EQ(StateOf(target, kTargetTables), before);
}

TEST_F(BackupServer, RestoreIsRefusedWhileAnotherConnectionIsAttached) {
  TTempDatabase target(kTargetSql);
  TTempFolder folder;
  const std::string name = Server->DatabaseName(target.Path());
  BackupDatabase(name, Login, {}, folder.Path(), {});
  fb::TFbConnection other;
  Server->Open(other, target.Path());
  std::vector<std::string> log;
  try {
    Restore(name, folder.Path(), log, "", Login);
    ADD_FAILURE() << "restored while in use";
  } catch (const EBackupError& error) {
    EXPECT_NE(std::string(error.what()).find("esta em uso por 1 outra(s) conexao(oes): SYSDBA@"),
              std::string::npos)
        << error.what();
  }
  other.Close();
  // Nothing was kept, as nothing was replaced.
  for (const auto& entry : fs::directory_iterator(fs::path(target.Path()).parent_path()))
    EXPECT_EQ(entry.path().string().find("antes-da-restauracao"), std::string::npos) << entry.path();
  Restore(name, folder.Path(), log, "", Login);
}

}  // namespace
