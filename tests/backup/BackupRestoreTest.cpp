/*
 * End-to-end tests of backup and restore against real temporary Firebird databases and the isql-fb
 * tool. They check that an update backs up the target before its first statement, and that a
 * restore brings back the earlier structure and rows while keeping the replaced file. They also
 * check that no backup is taken when nothing would be applied or none is asked, and that a backup
 * failure stops the run before anything is applied. Further cases cover old backups being pruned
 * only for the same target, and a restore being refused while the database is in use or without a
 * usable backup.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "BackupSupport.h"
#include "EFirebirdError.h"
#include "Fixtures.h"
#include "backup/BackupRecord.h"
#include "backup/TDatabaseRestore.h"
#include "platform/Platform.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Lists the folder's entries sorted, so two listings compare equal regardless of directory order;
// the error_code overload turns a missing folder into an empty list instead of an exception.
std::vector<std::string> FilesIn(const std::string& AFolder) {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(AFolder, error)) files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(Backup, AnUpdateTakesOneAndRestoreBringsBackTheEarlierStructureAndRows) {
  TTempDatabase master(kMasterSql);
  TTempDatabase target(kTargetSql);
  TTempFolder folder;
  const TDatabaseState before = StateOf(target, kTargetTables);

  std::vector<std::string> log;
  std::vector<std::pair<int, int>> backupStages;
  TUpdateRequest request;
  request.MasterDB = master.Path();
  request.TargetDB = target.Path();
  request.IniFileName = folder.Path() + "none.ini";
  request.ExecutableFolder = folder.Path();
  request.Backup = TBackupOptions{folder.Path() + "bk", 5, ""};
  TUpdateEvents events;
  events.OnLog = [&](const std::string& line) { log.push_back(line); };
  events.OnStage = [&](TUpdatePhase APhase, const std::string&, int AValue, int AMax) {
    if (APhase == TUpdatePhase::BackingUp) backupStages.push_back({AValue, AMax});
  };
  TDataMdIbx connections;
  TUpdateResult result = TUpdateService(connections, TIsqlLogin::FromEnvironment()).Run(request, events);

  // Joined(log) is streamed on failure, so the run's log shows what happened.
  ASSERT_EQ(result.ErrorMessage, "") << Joined(log);
  ASSERT_TRUE(result.Backup);
  EXPECT_FALSE(result.Backup->OnServer);
  EXPECT_EQ(fs::path(result.Backup->File).parent_path().string() + "/", folder.Path() + "bk/");
  EXPECT_EQ(fs::path(result.Backup->File).filename().string().rfind("db-", 0), 0u) << result.Backup->File;
  EXPECT_TRUE(platform::FileExists(result.Backup->File));
  EXPECT_TRUE(Logged(log, "Backup do banco antes da atualizacao: " + result.Backup->File)) << Joined(log);
  // The backup came before the first statement, and its progress counted the target's tables.
  auto backupLine = std::find_if(log.begin(), log.end(), [](const std::string& line) {
    return line.rfind("Backup concluido", 0) == 0;
  });
  auto firstStatement = std::find_if(log.begin(), log.end(), [](const std::string& line) {
    return line.rfind("Executando", 0) == 0;
  });
  // Both iterators point into the same log, so this compares positions; if the backup line is
  // missing its iterator is end() and the check fails.
  EXPECT_LT(backupLine, firstStatement) << Joined(log);
  ASSERT_FALSE(backupStages.empty());
  EXPECT_EQ(backupStages.front(), std::make_pair(0, 0));

  // The update changed the target, and left nothing for a second run to do.
  const TDatabaseState updated = StateOf(target, kTargetTables);
  EXPECT_NE(updated.Schema, before.Schema);
  EXPECT_EQ(updated.Schema, ComparableSchema(master.Path()));
  std::vector<std::string> dryLog;
  // A dry run with the same options finds no statement left, which shows the update brought the
  // target fully to the master's schema.
  EXPECT_EQ(RunUpdate(master.Path(), target.Path(), folder.Path(), request.Backup, dryLog, true).Script.Count(), 0);

  std::vector<std::string> restoreLog;
  // No backup file is named here, so the restore takes the one recorded for the target, which must
  // be the update's.
  const TRestoreResult restored = Restore(target.Path(), folder.Path(), restoreLog);
  EXPECT_EQ(restored.BackupFile, result.Backup->File);
  EXPECT_EQ(restored.BackupTime, result.Backup->Time);
  EXPECT_EQ(StateOf(target, kTargetTables), before) << Joined(restoreLog);
  // The database the restore replaced is kept beside it, as the update left it.
  ASSERT_TRUE(platform::FileExists(restored.KeptAs)) << Joined(restoreLog);
  EXPECT_EQ(fs::path(restored.KeptAs).parent_path(), fs::path(target.Path()).parent_path());
  EXPECT_EQ(ComparableSchema(restored.KeptAs), updated.Schema);
  EXPECT_TRUE(Logged(restoreLog, "O banco anterior esta guardado em " + restored.KeptAs)) << Joined(restoreLog);
}

TEST(Backup, NoneIsTakenWhenNothingIsAppliedOrNoneIsAsked) {
  TTempDatabase master(kMasterSql);
  const struct {
    const char* Case;
    bool UpToDate, DryRun, Asked;
  } cases[] = {
      {"a dry run", false, true, true},
      {"a target with nothing to do", true, false, true},
      {"no backup asked", false, false, false},
  };
  // Each case gets its own target and folder. An up-to-date target is built from the master's own
  // script, so the update has nothing to apply. In no case may the backup folder or the record
  // file backups.tsv appear.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TTempDatabase target(c.UpToDate ? kMasterSql : kTargetSql);
    TTempFolder folder;
    std::vector<std::string> log;
    std::optional<TBackupOptions> backup;
    if (c.Asked) backup = TBackupOptions{folder.Path() + "bk", 5, ""};
    TUpdateResult result = RunUpdate(master.Path(), target.Path(), folder.Path(), backup, log, c.DryRun);
    EXPECT_EQ(result.ErrorMessage, "");
    EXPECT_FALSE(result.Backup);
    EXPECT_FALSE(fs::exists(folder.Path() + "bk"));
    EXPECT_FALSE(fs::exists(folder.Path() + "backups.tsv"));
  }
}

TEST(Backup, AFolderThatCannotBeWrittenStopsTheRunBeforeAnyStatement) {
  TTempDatabase master(kMasterSql);
  TTempDatabase target(kTargetSql);
  TTempFolder folder;
  const TDatabaseState before = StateOf(target, kTargetTables);
  // Under a file, no folder can be made, whoever runs the test.
  std::ofstream(folder.Path() + "a-file") << "x";
  std::vector<std::string> log;
  // The backup folder lies under a regular file, so creating it fails before any backup is
  // written.
  TUpdateResult result = RunUpdate(master.Path(), target.Path(), folder.Path(),
                                   TBackupOptions{folder.Path() + "a-file/bk", 5, ""}, log);
  EXPECT_TRUE(result.BackupFailed);
  EXPECT_FALSE(result.Backup);
  EXPECT_EQ(result.ErrorMessage.rfind("Backup do banco db falhou: a pasta de backup ", 0), 0u)
      << result.ErrorMessage;
  // The message both names the failed backup and tells how to run without one.
  EXPECT_NE(result.ErrorMessage.find("Nada foi aplicado ao banco. Para atualizar sem backup, use --no-backup"),
            std::string::npos)
      << result.ErrorMessage;
  // No statement ran, the target's state is unchanged, and the failed backup left no record entry.
  EXPECT_FALSE(Logged(log, "Executando")) << Joined(log);
  EXPECT_EQ(StateOf(target, kTargetTables), before);
  EXPECT_FALSE(fs::exists(folder.Path() + "backups.tsv"));
}

TEST(Backup, TheFailureLogNamesTheBackup) {
  // The master's table is a view on the target: a failure of the run, after the backup.
  TTempDatabase master(std::string(kMasterSql) + "CREATE TABLE V_C (ID INTEGER);\n");
  TTempDatabase target(std::string(kTargetSql) + "CREATE VIEW V_C AS SELECT ID FROM C;\n");
  TTempFolder folder;
  std::vector<std::string> log;
  TUpdateResult result = RunUpdate(master.Path(), target.Path(), folder.Path(),
                                   TBackupOptions{folder.Path() + "bk", 5, ""}, log);
  // The backup must exist before the failure is examined, because its file name is part of the
  // expected line.
  ASSERT_TRUE(result.Backup) << result.ErrorMessage;
  EXPECT_GT(result.FailureCount, 0) << Joined(log);
  const std::string failures = ReadFile(FailureLogFileIn(folder.Path()));
  // The failure log must hold the backup line with a CRLF ending.
  EXPECT_NE(failures.find("Backup do banco antes da atualizacao: " + result.Backup->File + "\r\n"),
            std::string::npos)
      << failures;
}

TEST(Backup, KeepRemovesOnlyOlderBackupsOfTheSameTarget) {
  // These are two distinct targets, a with one row and b empty, so their backups are told apart by
  // the record and not by the shared name db.
  TTempDatabase a("CREATE TABLE T (ID INTEGER);\nINSERT INTO T VALUES (1);\n");
  TTempDatabase b("CREATE TABLE T (ID INTEGER);\n");
  TTempFolder folder;
  const std::string bk = folder.Path() + "bk/";
  fs::create_directories(bk);
  // Files of the folder the record does not name as a's backups: never touched.
  for (const char* other : {"db-20000101-000000.fbk", "notes.txt", "mine.fbk"})
    std::ofstream(bk + other) << "not ours";
  std::vector<std::string> log;
  TBackupEvents events;
  events.OnLog = [&](const std::string& line) { log.push_back(line); };
  auto backup = [&](const TTempDatabase& ADatabase, const std::string& AName, int AKeep) {
    return BackupDatabase(ADatabase.Path(), TIsqlLogin::FromEnvironment(), {bk, AKeep, AName},
                          folder.Path(), events).File;
  };
  // One backup of b is taken, then three of a, all with Keep 2: the third of a must remove a's
  // oldest and leave b's alone.
  const std::string b1 = backup(b, "db", 2);
  std::vector<std::string> ofA;
  for (int i = 0; i < 3; ++i) ofA.push_back(backup(a, "db", 2));
  // Taken within the same second or not, each has a name of its own.
  EXPECT_EQ(std::set<std::string>(ofA.begin(), ofA.end()).size(), 3u);

  EXPECT_FALSE(fs::exists(ofA[0]));
  EXPECT_TRUE(Logged(log, "Backup antigo removido: " + ofA[0])) << Joined(log);
  for (const auto& file : {ofA[1], ofA[2], b1, bk + "db-20000101-000000.fbk", bk + "notes.txt", bk + "mine.fbk"})
    EXPECT_TRUE(fs::exists(file)) << file;

  // Keep=0 keeps every one.
  const std::string a4 = backup(a, "db", 0);
  for (const auto& file : {ofA[1], ofA[2], a4}) EXPECT_TRUE(fs::exists(file)) << file;
  // The record counts one entry for each of the four backups of a taken here.
  EXPECT_EQ(TBackupRecord::In(folder.Path()).Of(a.Path()).size(), 4u);
}

TEST(Restore, IsRefusedWhileAnotherConnectionIsAttached) {
  TTempDatabase target(kTargetSql);
  TTempFolder folder;
  std::vector<std::string> log;
  TBackupEvents events;
  // The backup is taken while the target holds the single row of its script. The insert below
  // makes two rows, so a restore that went through would show as a count of 1.
  const std::string file =
      BackupDatabase(target.Path(), TIsqlLogin::FromEnvironment(), {folder.Path(), 5, ""}, folder.Path(), events).File;
  target.Run("INSERT INTO C VALUES (11, 'depois do backup');");
  const auto filesBefore = FilesIn(fs::path(target.Path()).parent_path().string());

  {
    SCOPED_TRACE("a connection of this process");
    // While this second connection is open, the error must count one other connection and name it
    // as SYSDBA@local.
    auto other = target.Connect();
    try {
      Restore(target.Path(), folder.Path(), log);
      ADD_FAILURE() << "restored while in use";
    } catch (const EBackupError& error) {
      EXPECT_NE(std::string(error.what()).find("esta em uso por 1 outra(s) conexao(oes): SYSDBA@local"),
                std::string::npos)
          << error.what();
      EXPECT_NE(std::string(error.what()).find("Nada foi restaurado."), std::string::npos);
    }
  }
  {
    SCOPED_TRACE("isql in another process");
    const std::string input = folder.Path() + "isql-input";
    // Opening the pipe read-write does not block, and holding it open keeps isql from reaching the
    // end of its input until the close below.
    mkfifo(input.c_str(), 0600);
    const int keepOpen = open(input.c_str(), O_RDWR);
    const std::string output = folder.Path() + "isql-output";
    platform::TChildProcess isql(
        "sh", {"-c", "exec isql-fb -q -user SYSDBA '" + target.Path() + "' < '" + input + "' > '" + output + "'"},
        {}, true);
    // isql answers a query only once it is attached. Trying to open the file from here instead
    // would race isql's own attach: an embedded file is one process's at a time, and isql ends
    // when it finds it taken.
    const std::string ready = "SELECT 'ATTACHED' || 'NOW' FROM RDB$DATABASE;\n";
    ASSERT_EQ(write(keepOpen, ready.data(), ready.size()), static_cast<ssize_t>(ready.size()));
    bool held = false;
    // Polls every 50 ms for up to 600 tries, about 30 seconds, and stops early if isql ends. The
    // marker is split in the query, so only the evaluated result contains the joined word
    // ATTACHEDNOW.
    for (int i = 0; i < 600 && !held && !isql.Ended(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::ifstream answer(output);
      held = std::string(std::istreambuf_iterator<char>(answer), {}).find("ATTACHEDNOW") != std::string::npos;
    }
    // If isql never attached, the refusal below would prove nothing.
    ASSERT_TRUE(held);
    try {
      Restore(target.Path(), folder.Path(), log);
      ADD_FAILURE() << "restored while in use";
    } catch (const EBackupError& error) {
      EXPECT_NE(std::string(error.what()).find("esta aberto por outro programa"), std::string::npos)
          << error.what();
    }
    close(keepOpen);  // isql reads the end of its input and ends
    isql.Wait();
  }
  // Nothing was renamed, restored or made.
  EXPECT_EQ(FilesIn(fs::path(target.Path()).parent_path().string()), filesBefore);
  // Still two rows: neither refusal restored anything.
  EXPECT_EQ(target.QueryText("SELECT COUNT(*) FROM C"), "2");
  // Once alone, the restore goes through.
  Restore(target.Path(), folder.Path(), log, file);
  EXPECT_EQ(target.QueryText("SELECT COUNT(*) FROM C"), "1");
}

TEST(Restore, NeedsABackupItKnowsOrOneThatExists) {
  TTempDatabase target(kTargetSql);
  TTempFolder folder;
  std::vector<std::string> log;
  // With nothing recorded and no file named, the restore has nothing to use; a named file that
  // does not exist is refused by its path.
  const struct {
    const char* Backup;
    const char* Says;
  } cases[] = {
      {"", "Nenhum backup registrado para "},
      {"/nao/existe.fbk", "O arquivo de backup nao existe: /nao/existe.fbk"},
  };
  for (const auto& c : cases) {
    try {
      Restore(target.Path(), folder.Path(), log, c.Backup);
      ADD_FAILURE() << c.Says;
    } catch (const EBackupError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(c.Says, 0), 0u) << error.what();
    }
  }
  // Both refusals left the target's single row in place.
  EXPECT_EQ(target.QueryText("SELECT COUNT(*) FROM C"), "1");
}

}  // namespace
