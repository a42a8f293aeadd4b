/*
 * End-to-end tests of "qarn-update update" on temporary databases: each test builds a master and a
 * target from SQL text, writes a settings file naming them, and runs the binary as a child process
 * to check its exit status, standard output and standard error. Exit 0 means the target converged,
 * 1 that some statements failed and were written to the failure log, and 2 that usage, the
 * settings or a data sync error stopped the run. Several tests follow with a --dry-run, where an
 * empty script shows nothing is left to change. The escape tests run the tool both into pipes and
 * on a terminal, where the script itself is filtered too.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "Fixtures.h"
#include "TempDatabase.h"
#include "TerminalRun.h"
#include "UpdateRun.h"

using namespace testsupport;

namespace {

// Runs qarn-update with its output captured; the arguments are trusted test text.
TRun QarnUpdate(const TTempFolder& folder, const std::string& arguments) {
  return RunCaptured(folder.Path(), std::string(QARN_UPDATE_BIN) + " " + arguments);
}

class CommandLine : public ::testing::Test {
 protected:
  // The master differs from the target by a NAME column on T, a REF table with one row and a
  // procedure P_OK; the SET TERM lines switch the statement terminator so the semicolons inside
  // the procedure body do not end the statement. The settings file starts with a comment line, and
  // REF is the only table whose rows are copied.
  CommandLine()
      : Master("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));\n"
               "CREATE TABLE REF (ID INTEGER NOT NULL PRIMARY KEY);\nINSERT INTO REF VALUES (1);\n"
               "SET TERM ^ ;\nCREATE PROCEDURE P_OK RETURNS (N INTEGER) AS BEGIN N = 1; SUSPEND; END^\n"
               "SET TERM ; ^\n"),
        Target("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n") {
    Ini = Folder.Path() + "settings.ini";
    std::ofstream(Ini) << "; mine\n[Databases]\nMasterDB=" << Master.Path() << "\nTargetDB=" << Target.Path()
                       << "\n[DataSync]\nTables=REF\n[Backup]\nFolder=" << Folder.Path() << "backups\n";
  }

  TTempFolder Folder;
  TTempDatabase Master;
  TTempDatabase Target;
  std::string Ini;
};

// The second dry run must print the same script byte for byte, which shows the first one changed
// nothing in the target.
TEST_F(CommandLine, DryRunPrintsTheScriptAndChangesNothing) {
  auto dry = QarnUpdate(Folder, "update --settings " + Ini + " --dry-run");
  EXPECT_EQ(dry.Status, 0) << dry.Err;
  EXPECT_NE(dry.Out.find("ALTER TABLE T ADD NAME VARCHAR(20);"), std::string::npos) << dry.Out;
  EXPECT_NE(dry.Out.find("CREATE TABLE REF ("), std::string::npos);
  EXPECT_NE(dry.Err.find("Script gerado com"), std::string::npos);
  auto again = QarnUpdate(Folder, "update --settings " + Ini + " --dry-run");
  EXPECT_EQ(again.Out, dry.Out);
}

TEST_F(CommandLine, UpdateConvergesAndCopiesReferenceRows) {
  // The settings text is kept so the end of the test can show the run left the file, comment line
  // included, unchanged.
  std::string before = ReadFile(Ini);
  auto run = QarnUpdate(Folder, "update --settings " + Ini);
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "Banco Atualizado com Sucesso\n");
  EXPECT_NE(run.Err.find("REF: 1 registro(s) sincronizado(s)."), std::string::npos) << run.Err;
  // After one update a dry run prints an empty script and reports no structural difference, so a
  // single pass converged.
  auto dry = QarnUpdate(Folder, "update --settings " + Ini + " --dry-run");
  EXPECT_EQ(dry.Out, "");
  EXPECT_NE(dry.Err.find("Nenhuma diferença estrutural encontrada."), std::string::npos);
  EXPECT_EQ(ReadFile(Ini), before);
}

TEST_F(CommandLine, FailuresAndErrorsGiveTheirExitStatus) {
  std::string before = ReadFile(Ini);
  // --target overrides TargetDB from the settings; a database path that does not exist exits 2
  // with an error naming it.
  auto missing = QarnUpdate(Folder, "update --settings " + Ini + " --target " + Folder.Path() + "none.fdb");
  EXPECT_EQ(missing.Status, 2);
  EXPECT_NE(missing.Err.find("Error: "), std::string::npos);
  EXPECT_NE(missing.Err.find("none.fdb"), std::string::npos) << missing.Err;
  EXPECT_EQ(ReadFile(Ini), before);

  // Each entry is a usage error: no command, an unknown command, an unknown option, and --master
  // without its value.
  for (const char* usage : {"", "frobnicate", "update --bogus", "update --master"}) {
    auto bad = QarnUpdate(Folder, usage);
    EXPECT_EQ(bad.Status, 2) << usage;
    EXPECT_NE(bad.Err.find("Usage:"), std::string::npos) << usage;
  }
  EXPECT_EQ(QarnUpdate(Folder, "--help").Status, 0);
  EXPECT_NE(QarnUpdate(Folder, "--version").Out.find("qarn-update "), std::string::npos);
}

TEST_F(CommandLine, ABlockTheTargetRefusesExitsOneAndWritesTheFailureLog) {
  TTempDatabase badMaster(
      "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n"
      // Tables named RDB$... are the server's to the update: the target never gets this one,
      // and the view over it fails in the isql batch.
      "CREATE TABLE \"RDB$MINE\" (A INTEGER);\n"
      "CREATE VIEW V_BAD AS SELECT A FROM \"RDB$MINE\";\n");
  // --no-data skips copying REF, so the only failures come from the view's batch, and the run
  // exits 1 instead of 0.
  auto run = QarnUpdate(Folder, "update --settings " + Ini + " --no-data --master " + badMaster.Path());
  EXPECT_EQ(run.Status, 1) << run.Err;
  EXPECT_NE(run.Out.find("Banco atualizado com "), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find(" falha(s). Veja o log."), std::string::npos);
  const std::string bin = QARN_UPDATE_BIN;
  // The failure log is looked for in the binary's folder, and it is removed afterwards so later
  // tests do not read this run's entries.
  const std::string logFile = bin.substr(0, bin.rfind('/') + 1) + "erros_atualizacao.log";
  EXPECT_NE(ReadFile(logFile).find("FALHA PSQL (ISQL): "), std::string::npos);
  std::remove(logFile.c_str());
}

TEST_F(CommandLine, ASyncErrorExitsTwoAfterTheStructureWasApplied) {
  // T_NOKEY exists only on the master and has no primary key; naming it as a TableNameMaster entry
  // makes the data sync fail after the structure step.
  std::ofstream(Ini, std::ios::app) << "[TableDataComparer]\nTableNameMaster=T_NOKEY\n";
  Master.Run("CREATE TABLE T_NOKEY (A INTEGER);");
  auto run = QarnUpdate(Folder, "update --settings " + Ini);
  EXPECT_EQ(run.Status, 2);
  EXPECT_NE(run.Err.find("Error: Tabela T_NOKEY nao tem chave primaria."), std::string::npos) << run.Err;
  // The empty dry run shows the structure, T_NOKEY included, was applied before the sync error
  // ended the run with status 2.
  auto dry = QarnUpdate(Folder, "update --settings " + Ini + " --dry-run");
  EXPECT_EQ(dry.Out, "");
}

// An entry the master lacks copies nothing: the run says so in its closing message.
TEST_F(CommandLine, ASyncTableTheMasterLacksIsAWarningThatNamesIt) {
  // PRECO_ANTIGO exists in neither database: the run still exits 0, but its closing message counts
  // one warning.
  std::ofstream(Ini, std::ios::app) << "[TableDataComparer]\nTableNameMaster=PRECO_ANTIGO\n";
  auto run = QarnUpdate(Folder, "update --settings " + Ini);
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "Banco atualizado com 1 aviso(s). Veja o log.\n");
  EXPECT_NE(
      run.Err.find("AVISO: Sincronizacao ignorada; tabela nao existe no master: PRECO_ANTIGO"),
      std::string::npos)
      << run.Err;
}

TEST_F(CommandLine, AKeyThatDoesNotIdentifyTheRowsEndsTheRunWithNoneOfThemWritten) {
  // EMP alone repeats (EMP=1 appears twice), so CustomKeyFields=EMP cannot identify the rows: the
  // run exits 2 and the target's PRECOS, created by the structure step, keeps zero rows.
  Master.Run(
      "CREATE TABLE PRECOS (EMP INTEGER, COD INTEGER, V INTEGER);\n"
      "INSERT INTO PRECOS VALUES (1, 1, 1);\nINSERT INTO PRECOS VALUES (1, 2, 2);\n"
      "INSERT INTO PRECOS VALUES (2, 1, 3);\n");
  std::ofstream(Ini, std::ios::app)
      << "[TableDataComparer]\nTableNameMaster=PRECOS\nCustomKeyFields=EMP\n";
  auto run = QarnUpdate(Folder, "update --settings " + Ini);
  EXPECT_EQ(run.Status, 2);
  EXPECT_NE(run.Err.find("Error: Tabela PRECOS: a chave (EMP) nao identifica os registros; o "
                         "master tem mais de um com EMP=1."),
            std::string::npos)
      << run.Err;
  EXPECT_EQ(Target.QueryText("select count(*) from precos"), "0");
}

// A table whose name retitles the terminal's window and clears its screen, with a comment that
// makes the text blink.
const std::string kHostileName = "E\x1b]0;PWNED\x07\x1b[2J";
// Quoting the name lets the control bytes be part of it; the table comment carries one more
// sequence.
const std::string kHostileMaster = "CREATE TABLE \"" + kHostileName + "\" (ID INTEGER);\n" +
                                   "COMMENT ON TABLE \"" + kHostileName + "\" IS 'x\x1b[5my';\n";

// Returns a failure on the first of the four sequences found anywhere in AShown, printing the
// whole text so it is clear where the sequence turned up.
testing::AssertionResult NoEscapes(const std::string& AShown) {
  for (const std::string sequence : {"\x1b]0;", "\x07", "\x1b[2J", "\x1b[5m"})
    if (AShown.find(sequence) != std::string::npos)
      return testing::AssertionFailure() << "a terminal sequence reached it:\n" << AShown;
  return testing::AssertionSuccess();
}

TEST_F(CommandLine, EscapeSequencesInNamesNeverReachATerminal) {
  TTempDatabase master(kHostileMaster);
  TTempDatabase empty("");
  // The name as it should be shown: the ESC and BEL bytes dropped, the printable rest of each
  // sequence kept.
  const std::string shownName = "E]0;PWNED[2J";
  const std::string dryRun = "update --settings " + Ini + " --dry-run --master " + master.Path() +
                             " --target " + empty.Path();

  // Into a file, the script keeps its bytes: it is the script to run. The log on standard
  // error is for people.
  auto toFile = QarnUpdate(Folder, dryRun);
  // Written to a pipe, the script keeps the name and the comment with all their bytes, while
  // standard error carries the name with its escapes removed.
  EXPECT_EQ(toFile.Status, 0) << toFile.Err;
  EXPECT_NE(toFile.Out.find("CREATE TABLE \"" + kHostileName + "\""), std::string::npos) << toFile.Out;
  EXPECT_NE(toFile.Out.find("'x\x1b[5my'"), std::string::npos) << toFile.Out;
  EXPECT_TRUE(NoEscapes(toFile.Err));
  EXPECT_NE(toFile.Err.find(shownName), std::string::npos) << toFile.Err;

  // On a terminal, nothing of the sequences arrives: neither in the script nor in the log.
  const std::string bin = QARN_UPDATE_BIN;
  // Run on a terminal, the script is filtered as well: the CREATE TABLE line shows the name
  // without its control bytes.
  auto onTerminal = RunOnTerminal(Folder.Path(), {bin, "update", "--settings", Ini, "--dry-run",
                                                  "--master", master.Path(), "--target",
                                                  empty.Path()});
  EXPECT_EQ(onTerminal.Status, 0) << onTerminal.Out;
  EXPECT_TRUE(NoEscapes(onTerminal.Out));
  EXPECT_NE(onTerminal.Out.find("CREATE TABLE \"" + shownName + "\""), std::string::npos)
      << onTerminal.Out;

  // A real run whose target refuses the name (a view holds it): the failure lines repeat it.
  TTempDatabase view("CREATE VIEW \"" + kHostileName + "\" AS SELECT 1 AS ID FROM RDB$DATABASE;\n");
  auto failed = QarnUpdate(Folder, "update --settings " + Ini + " --no-data --master " +
                                       master.Path() + " --target " + view.Path());
  EXPECT_EQ(failed.Status, 1) << failed.Err;
  EXPECT_TRUE(NoEscapes(failed.Err));
  EXPECT_NE(failed.Err.find(shownName), std::string::npos) << failed.Err;
  // Removes the failure log this run left next to the binary.
  std::remove((bin.substr(0, bin.rfind('/') + 1) + "erros_atualizacao.log").c_str());

  // An error that names a path holding the sequences.
  auto error = RunOnTerminal(Folder.Path(), {bin, "update", "--settings", Ini, "--target",
                                             Folder.Path() + kHostileName + ".fdb"});
  // A target path containing the sequences does not exist: the run exits 2, and the error shows
  // the path with its control bytes removed.
  EXPECT_EQ(error.Status, 2) << error.Out;
  EXPECT_NE(error.Out.find("Error: "), std::string::npos) << error.Out;
  EXPECT_NE(error.Out.find(shownName + ".fdb"), std::string::npos) << error.Out;
  EXPECT_TRUE(NoEscapes(error.Out));
}

}  // namespace

namespace {

TEST(CommandLineDemo, TheFirstRunEndsWithItsForeignKeyCreatedAndSuccess) {
  // The demo's products refer to units that arrive only with the reference rows: the key is
  // refused, then created once they are there.
  TTempFolder folder;
  // The demo databases are built from the example SQL files, with "WIN1252" passed to
  // TTempDatabase.
  TTempDatabase master(ReadFixture("../examples/demo_master.sql"), "WIN1252");
  TTempDatabase target(ReadFixture("../examples/demo_target.sql"), "WIN1252");
  std::string ini = folder.Path() + "settings.ini";
  std::ofstream(ini) << "[Databases]\nMasterDB=" << master.Path() << "\nTargetDB=" << target.Path()
                     << "\n[DataSync]\nTables=UNIDADES\n[Backup]\nFolder=" << folder.Path() << "backups\n";
  auto run = QarnUpdate(folder, "update --settings " + ini);
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "Banco Atualizado com Sucesso\n") << run.Err;
  // This message shows the foreign key was refused at first and then created once the UNIDADES
  // rows had been copied.
  EXPECT_NE(run.Err.find("[CONTINGENCIA RESOLVIDA] Chave criada: ALTER TABLE PRODUTOS ADD CONSTRAINT "
                         "FK_PRODUTOS_UNIDADE"),
            std::string::npos)
      << run.Err;
  // The target's structure is now the master's.
  EXPECT_EQ(ComparableSchema(target.Path()), ComparableSchema(master.Path()));
}

TEST(CommandLineDemo, SettingsThatNameNoDatabaseAndOneDatabaseForBothAreRefused) {
  TTempFolder folder;
  TTempDatabase db("CREATE TABLE T (ID INTEGER);");
  std::string ini = folder.Path() + "settings.ini";
  // The settings name only MasterDB, so the run exits 2 with an error naming TargetDB, its section
  // and the settings file.
  std::ofstream(ini) << "[Databases]\nMasterDB=" << db.Path() << "\n";
  auto missing = QarnUpdate(folder, "update --settings " + ini);
  EXPECT_EQ(missing.Status, 2);
  EXPECT_NE(missing.Err.find("TargetDB in section [Databases] of " + ini), std::string::npos) << missing.Err;

  // "localhost:" plus the same path reaches the same file through another connection string, and
  // the tool still refuses it as one database for both roles.
  auto same = QarnUpdate(folder, "update --settings " + ini + " --target localhost:" + db.Path());
  EXPECT_EQ(same.Status, 2);
  EXPECT_NE(same.Err.find("Master e target sao o mesmo banco de dados"), std::string::npos) << same.Err;
}

}  // namespace
