// The backup an update takes and "qarn-update restore", as an operator runs them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Fixtures.h"
#include "TempDatabase.h"
#include "UpdateRun.h"

using namespace testsupport;

namespace {

// Each test passes its folder as the working directory, so its runs of the tool share the settings
// file and the backup folder under it.
TRun QarnUpdate(const TTempFolder& AFolder, const std::string& AArguments) {
  return RunCaptured(AFolder.Path(), std::string(QARN_UPDATE_BIN) + " " + AArguments);
}

class BackupCommand : public ::testing::Test {
 protected:
  // The master has T with an extra NAME column and a REF table with one row; the target has only T
  // holding ID 7, so an update both alters T and creates and fills REF. The settings send backups
  // to the folder's bk subfolder, which the expected messages below repeat.
  BackupCommand()
      : Master("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));\n"
               "CREATE TABLE REF (ID INTEGER NOT NULL PRIMARY KEY);\nINSERT INTO REF VALUES (1);\n"),
        Target("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\nINSERT INTO T VALUES (7);\n") {
    Ini = Folder.Path() + "settings.ini";
    std::ofstream(Ini) << "[Databases]\nMasterDB=" << Master.Path() << "\nTargetDB=" << Target.Path()
                       << "\n[DataSync]\nTables=REF\n[Backup]\nFolder=" << Folder.Path() << "bk\n";
  }

  TTempFolder Folder;
  TTempDatabase Master;
  TTempDatabase Target;
  std::string Ini;
};

TEST_F(BackupCommand, UpdateTakesABackupAndRestoreBringsTheTargetBack) {
  // The schema taken before the update is what the restore must bring back, along with row 7 in T.
  const std::string before = ComparableSchema(Target.Path());
  auto update = QarnUpdate(Folder, "update --settings " + Ini);
  ASSERT_EQ(update.Status, 0) << update.Err;
  // Only the "bk/db-" prefix of the backup's file name is checked; the rest of the name is not
  // fixed here.
  EXPECT_NE(update.Err.find("Backup do banco antes da atualizacao: " + Folder.Path() + "bk/db-"),
            std::string::npos)
      << update.Err;
  EXPECT_NE(update.Err.find("Para desfazer esta atualizacao: qarn-update restore --target " + Target.Path()),
            std::string::npos)
      << update.Err;
  EXPECT_EQ(Target.QueryText("SELECT COUNT(*) FROM REF"), "1");

  // restore is given only the target: it finds the backup that the update recorded for that path.
  auto restore = QarnUpdate(Folder, "restore --target " + Target.Path());
  ASSERT_EQ(restore.Status, 0) << restore.Err;
  // rfind at position 0 checks that standard output starts with the restore message.
  EXPECT_EQ(restore.Out.rfind("Banco restaurado do backup " + Folder.Path() + "bk/db-", 0), 0u) << restore.Out;
  EXPECT_EQ(ComparableSchema(Target.Path()), before);
  EXPECT_EQ(Target.QueryText("SELECT LIST(ID) FROM T"), "7");
}

TEST_F(BackupCommand, AFailedBackupExitsTwoBeforeAnyStatementAndSaysHowToSkipIt) {
  const std::string before = ComparableSchema(Target.Path());
  // A plain file named a-file means a-file/bk cannot be created as a folder, so the backup has to
  // fail.
  std::ofstream(Folder.Path() + "a-file") << "x";
  auto refused = QarnUpdate(Folder, "update --settings " + Ini + " --backup-dir " + Folder.Path() + "a-file/bk");
  EXPECT_EQ(refused.Status, 2);
  EXPECT_NE(refused.Err.find("Error: Backup do banco db falhou: "), std::string::npos) << refused.Err;
  EXPECT_NE(refused.Err.find("use --no-backup"), std::string::npos) << refused.Err;
  // The absence of "Executando" shows no statement ran, and the unchanged schema confirms the
  // target was not touched.
  EXPECT_EQ(refused.Err.find("Executando"), std::string::npos) << refused.Err;
  EXPECT_EQ(ComparableSchema(Target.Path()), before);

  // With --no-backup the impossible folder is never used and the run succeeds; the configured bk
  // folder is not created either.
  auto without = QarnUpdate(Folder, "update --settings " + Ini + " --no-backup --backup-dir " + Folder.Path() + "a-file/bk");
  EXPECT_EQ(without.Status, 0) << without.Err;
  EXPECT_EQ(without.Err.find("Backup"), std::string::npos) << without.Err;
  EXPECT_FALSE(std::filesystem::exists(Folder.Path() + "bk"));
}

TEST_F(BackupCommand, RestoreNeedsATargetAndABackupItKnows) {
  // Each of these argument lists is a usage error that exits 2.
  for (const char* usage : {"restore", "restore --backup x.fbk", "restore --target x.fdb --dry-run",
                            "update --backup x.fbk", "update --backup-dir"}) {
    auto bad = QarnUpdate(Folder, usage);
    EXPECT_EQ(bad.Status, 2) << usage;
    EXPECT_NE(bad.Err.find("Usage:"), std::string::npos) << usage;
  }
  // A fresh fixture has no backup recorded for its target, so restore exits 2 and row 7 stays in
  // place.
  auto none = QarnUpdate(Folder, "restore --target " + Target.Path());
  EXPECT_EQ(none.Status, 2);
  EXPECT_NE(none.Err.find("Error: Nenhum backup registrado para " + Target.Path()), std::string::npos) << none.Err;
  EXPECT_EQ(Target.QueryText("SELECT LIST(ID) FROM T"), "7");
}

}  // namespace
