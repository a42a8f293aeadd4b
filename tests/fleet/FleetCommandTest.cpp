/*
 * Runs the qarn-update fleet command as a child process against temporary databases. Each test
 * writes a master, its settings file and a targets file through the Fleet fixture, and some run
 * the command in the background and signal its process group. The tests then read what the run
 * left behind: summary.json through ReadSummary, summary.html, the per-target logs, the journal,
 * standard output and error, and the targets' own schemas. The tests expect exit status 0 when
 * every target succeeds, 1 when the worst outcome is a failure, and 2 for errors, cancellations
 * and refused input.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "FleetRun.h"
#include "IsqlHold.h"
#include "LoopbackSockets.h"
#include "ScopedEnvironment.h"
#include "TempDatabase.h"
#include "UpdateRun.h"
#include "platform/Platform.h"

using namespace testsupport;

namespace {

// The master holds a table, a reference table with one row that the settings copy through
// [DataSync] Tables=REF, a view over T, and a procedure whose body needs SET TERM so its inner
// semicolon survives.
const char* const kMaster =
    "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));\n"
    "CREATE TABLE REF (ID INTEGER NOT NULL PRIMARY KEY, D VARCHAR(10));\n"
    "INSERT INTO REF VALUES (1, 'um');\n"
    "CREATE VIEW V AS SELECT ID FROM T;\n"
    "SET TERM ^ ;\nCREATE PROCEDURE P RETURNS (N INTEGER) AS BEGIN N = 1; SUSPEND; END^\nSET TERM "
    "; ^\n";
// Behind the master: the table without NAME.
const char* const kOlder = "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n";

// A master, its settings file and a targets file in a folder of their own; the report
// folder is "report/" in it.
class Fleet : public ::testing::Test {
 protected:
  // Settings point MasterDB at the temporary master and backups at Folder/backups. The report
  // folder is not created here, so tests can check its absence to prove that nothing ran.
  Fleet() : Master(kMaster) {
    Settings = Folder.Path() + "settings.ini";
    std::ofstream(Settings) << "[Databases]\nMasterDB=" << Master.Path()
                            << "\n[DataSync]\nTables=REF\n[Backup]\nFolder=" << Folder.Path()
                            << "backups\n";
    Report = Folder.Path() + "report/";
  }

  // Every call overwrites the same targets.txt, so a second call in one test replaces the earlier
  // list.
  std::string WriteTargets(const std::string& ALines) const {
    std::string path = Folder.Path() + "targets.txt";
    std::ofstream(path) << ALines;
    return path;
  }
  // AMore comes after the fixture's own --report, and tests that pass another --report (the
  // "again" and "first" runs) rely on the later one taking effect.
  std::vector<std::string> Arguments(const std::string& ATargets,
                                     std::vector<std::string> AMore = {}) const {
    std::vector<std::string> arguments = {"fleet",  "--targets", ATargets, "--settings",
                                          Settings, "--report",  Report};
    arguments.insert(arguments.end(), AMore.begin(), AMore.end());
    return arguments;
  }
  // Blocks until the command exits and returns its status with the captured standard output and
  // error.
  TRun RunFleet(const std::string& ATargets, std::vector<std::string> AMore = {}) const {
    return RunQarnUpdate(Folder.Path(), Arguments(ATargets, std::move(AMore)));
  }
  bool ReportHas(const std::string& AFile) const { return std::filesystem::exists(Report + AFile); }

  TTempFolder Folder;
  TTempDatabase Master;
  std::string Settings;
  std::string Report;
};

TEST_F(Fleet, EachTargetEndsInItsOwnStatusWithItsOwnLogsAndOneExitStatus) {
  // Eight targets, one per outcome: an empty and an older database that simply succeed, a wider
  // one that warns, a conflicting one with one failure, an identical one, and three that cannot be
  // opened.
  TTempDatabase empty("");
  TTempDatabase older(kOlder);
  // Wider than the master's: the narrowing is left undone on purpose, a warning.
  TTempDatabase wider("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40));\n");
  // A table where the master has a view: the view is refused, the rest applies.
  TTempDatabase conflict(std::string(kOlder) + "CREATE TABLE V (A INTEGER);\n");
  // Listed below without a name column, so its name is its file name, which the expectations give
  // as "db.fdb".
  TTempDatabase same(kMaster);
  const std::string junk = Folder.Path() + "junk.fdb";
  std::ofstream(junk) << "not a database\n";
  const std::string missing = Folder.Path() + "missing.fdb";
  // A path with a terminal's escape sequences, which the server's message repeats.
  const std::string escape = Folder.Path() + "x\x1b]0;titulo\x07\x1b[2J.fdb";
  // Blank lines and lines starting with #, even after spaces ("  # gone"), are skipped. Name and
  // path are separated by a tab.
  std::string targets = WriteTargets(
      "# the fleet\n\nempty\t" + empty.Path() + "\nolder\t" + older.Path() + "\nwider\t" +
      wider.Path() + "\nconflict\t" + conflict.Path() + "\n" + same.Path() + "\njunk\t" + junk +
      "\n  # gone\nmissing\t" + missing + "\nescape\t" + escape + "\n");

  // Three targets run at a time, yet the summary is expected in the targets file's order.
  auto run = RunFleet(targets, {"--jobs", "3"});
  // Errors on junk, missing and escape outweigh the failures and warnings, so the run ends with 2.
  EXPECT_EQ(run.Status, 2) << run.Err;
  auto summary = ReadSummary(Report);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"empty", "success"},  {"older", "success"}, {"wider", "warnings"}, {"conflict", "failures"},
      {"db.fdb", "success"}, {"junk", "error"},    {"missing", "error"},  {"escape", "error"}};
  ASSERT_EQ(summary["targets"].size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const auto& target = summary["targets"][i];
    EXPECT_EQ(target["name"], expected[i].first) << "in the targets file's order";
    EXPECT_EQ(target["status"], expected[i].second) << expected[i].first << "\n"
                                                    << run.Out << run.Err;
    // The table on standard output has the same line.
    EXPECT_NE(run.Out.find(expected[i].first), std::string::npos);
    EXPECT_TRUE(ReportHas(expected[i].first + ".log")) << expected[i].first;
  }
  // Eight counted: every non-comment line of the targets file.
  EXPECT_NE(run.Out.find("Total: 8 banco(s)"), std::string::npos) << run.Out;
  // The terminal gets the server's text without the control characters in it.
  for (const std::string* printed : {&run.Out, &run.Err}) {
    // Stripping ESC and BEL leaves the printable remainder: "x\x1b]0;titulo\x07\x1b[2J.fdb" prints
    // as "x]0;titulo[2J.fdb".
    EXPECT_NE(printed->find("x]0;titulo[2J.fdb"), std::string::npos) << *printed;
    EXPECT_EQ(printed->find_first_of("\x1b\x07"), std::string::npos) << *printed;
  }
  EXPECT_EQ(summary["exit_status"], 2);

  // The refused view is a failure of its target alone, with its own failure log: the
  // comparison already sees that the target's table holds its name.
  const auto& failed = TargetOf(summary, "conflict");
  EXPECT_EQ(failed["failures"], 1);
  EXPECT_NE(failed["first_error"].get<std::string>().find("view V: no cliente V e uma tabela"),
            std::string::npos)
      << failed;
  EXPECT_NE(ReadFile(Report + "conflict.erros_atualizacao.log")
                .find("view V: no cliente V e uma tabela"),
            std::string::npos);
  // A field the target lacks is reported in its ordinary log, not as a failure, so no failure log
  // is written for it.
  EXPECT_FALSE(ReportHas("older.erros_atualizacao.log"));
  EXPECT_NE(ReadFile(Report + "older.log").find("Campo ausente: T.NAME"), std::string::npos);
  EXPECT_NE(TargetOf(summary, "missing")["first_error"].get<std::string>().find("missing.fdb"),
            std::string::npos);
  EXPECT_NE(TargetOf(summary, "junk")["closing_message"].get<std::string>().find("Erro: "),
            std::string::npos);

  // The targets that succeeded now hold the master's structure and reference rows.
  for (const TTempDatabase* target : {&empty, &older}) {
    // Only the targets that ended in success are compared; the wider and conflicting ones keep
    // their differences.
    EXPECT_EQ(ComparableSchema(target->Path()), ComparableSchema(Master.Path()));
    EXPECT_EQ(target->QueryText("SELECT D FROM REF WHERE ID = 1"), "um");
  }
  // Each HTML row carries its status as a class, and links point at the per-target logs by their
  // report-folder names.
  std::string html = ReadFile(Report + "summary.html");
  EXPECT_NE(html.find("<tr class=\"failures\"><td>conflict</td>"), std::string::npos) << html;
  EXPECT_NE(html.find("href=\"conflict.erros_atualizacao.log\""), std::string::npos);
  EXPECT_NE(html.find("href=\"db.fdb.log\""), std::string::npos);
}

// Three targets of the same structure are updated into a backup folder given on the command line
// instead of the one in settings.ini.
TEST_F(Fleet, EachTargetGetsABackupOfItsOwnNamedAfterIt) {
  TTempDatabase a(kOlder), b(kOlder), c(kOlder);
  const std::string targets =
      WriteTargets("loja-a\t" + a.Path() + "\nloja-b\t" + b.Path() + "\nloja-c\t" + c.Path() + "\n");
  const std::string folder = Folder.Path() + "elsewhere/";
  auto run = RunFleet(targets, {"--backup-dir", folder});
  ASSERT_EQ(run.Status, 0) << run.Err;
  auto summary = ReadSummary(Report);
  std::set<std::string> files;
  for (const char* name : {"loja-a", "loja-b", "loja-c"}) {
    const std::string file = TargetOf(summary, name)["backup"].get<std::string>();
    // An rfind at position 0 is a starts-with test: each backup sits in the given folder and is
    // named after its target, followed by a hyphen.
    EXPECT_EQ(file.rfind(folder + name + "-", 0), 0u) << file;
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_NE(ReadFile(Report + name + ".log").find("Backup do banco antes da atualizacao: " + file),
              std::string::npos);
    EXPECT_NE(ReadFile(Report + "summary.html").find(file), std::string::npos);
    files.insert(file);
  }
  // Three distinct paths, so no two targets share a backup file.
  EXPECT_EQ(files.size(), 3u);
  // Exactly three entries, so the settings file's backup folder was not used alongside this one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 3);

  TTempDatabase d(kOlder);
  // --no-backup wins over --backup-dir; this run goes to its own report folder because the first
  // run's journal already occupies Report.
  auto again = RunFleet(WriteTargets("loja-d\t" + d.Path() + "\n"),
                        {"--backup-dir", folder, "--no-backup", "--report", Folder.Path() + "again"});
  ASSERT_EQ(again.Status, 0) << again.Err;
  EXPECT_TRUE(TargetOf(ReadSummary(Folder.Path() + "again/"), "loja-d")["backup"].is_null());
  // Still three: the skipped backup created nothing in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 3);
}

TEST_F(Fleet, ExitStatusIsZeroWhenAllSucceedAndOneWhenAnyHasFailures) {
  TTempDatabase older(kOlder);
  TTempDatabase conflict(std::string(kOlder) + "CREATE TABLE V (A INTEGER);\n");
  // The clean run writes to "first" so that Report has no journal yet; a second run into a folder
  // with a journal is refused without --resume.
  auto clean = RunFleet(WriteTargets("older\t" + older.Path() + "\n"),
                        {"--report", Folder.Path() + "first"});
  EXPECT_EQ(clean.Status, 0) << clean.Err;
  auto failing =
      RunFleet(WriteTargets("older\t" + older.Path() + "\nconflict\t" + conflict.Path() + "\n"));
  // One target with failures and none with errors gives 1.
  EXPECT_EQ(failing.Status, 1) << failing.Err;
  EXPECT_EQ(StatusOf(ReadSummary(Report), "older"), "success");
}

// Each malformed file is rejected whole, with status 2 and the offending line, before any target
// is touched.
TEST_F(Fleet, AMalformedTargetsFileStopsEverythingBeforeAnythingRuns) {
  TTempDatabase target(kOlder);
  const std::string db = target.Path();
  // Names compare without case ("A" repeats "a"). A path may appear only once. A line may have at
  // most three columns, and none may be empty. Names must be usable as file names. A third column
  // must name an existing file. At least one target is required. No name may produce another
  // target's report file, as "a.erros_atualizacao" would produce a.erros_atualizacao.log.
  const struct {
    std::string Lines;
    std::string Message;
  } cases[] = {
      {"a\t" + db + "\nb\t" + db + "x\nA\t" + db + "y\n",
       "linha 3: nome repetido (ja na linha 1): A"},
      {"a\t" + db + "\nb\t" + db + "\n", "linha 2: banco repetido (ja na linha 1)"},
      {"a\t" + db + "\tlogin.ini\textra\n", "linha 1: colunas demais"},
      {"\t" + db + "\n", "linha 1: coluna vazia"},
      {"# ok\nx/y\t" + db + "\n", "linha 2: o nome nao serve de nome de arquivo"},
      {"a\t" + db + "\tnone.ini\n", "linha 1: arquivo de configuracao nao encontrado"},
      {"\n# nothing\n", ": nenhum banco."},
      {"a\t" + db + "\na.erros_atualizacao\t" + db + "x\n",
       "linha 2: o nome a.erros_atualizacao daria o arquivo de relatorio "
       "a.erros_atualizacao.log, que ja e do banco da linha 1"},
  };
  for (const auto& c : cases) {
    std::string targets = WriteTargets(c.Lines);
    auto run = RunFleet(targets);
    EXPECT_EQ(run.Status, 2) << c.Lines;
    // The message starts with the targets file's path, and the line number follows it.
    EXPECT_NE(run.Err.find("Error: Arquivo de alvos " + targets), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << c.Lines << "\n" << run.Err;
    // The report folder is never created, so neither logs nor a journal exist.
    EXPECT_FALSE(std::filesystem::exists(Report)) << "nothing ran";
  }
  // The target was never touched.
  EXPECT_EQ(
      target.QueryText("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'T'"),
      "1");
}

// Checks that neither the fleet's login from the environment nor a target's login from its own
// settings file is written to any report file or output stream.
TEST_F(Fleet, NoPasswordReachesTheSummariesOrTheLogs) {
  // Embedded, as root, the server checks no password: the runs succeed whatever they are,
  // and what matters is where the passwords end up.
  const std::string fleetPassword = "Frota-Senha-4410";
  // Distinctive values, so a plain substring search over every file finds them if they leak.
  const std::string targetPassword = "Cliente-Senha-7731";
  // ISC_USER and ISC_PASSWORD give the fleet's default login; the third column of a targets line
  // names a settings file with a target's own [Login].
  TScopedEnvironment environment;
  environment.Set("ISC_USER", "SYSDBA");
  environment.Set("ISC_PASSWORD", fleetPassword);
  TTempDatabase own(kOlder);
  TTempDatabase conflict(std::string(kOlder) + "CREATE TABLE V (A INTEGER);\n");
  std::ofstream(Folder.Path() + "own.ini")
      << "[Login]\nUser=SYSDBA\nPassword=" << targetPassword << "\n";
  auto run =
      RunFleet(WriteTargets("own\t" + own.Path() + "\town.ini\nconflict\t" + conflict.Path() +
                            "\n" + "missing\t" + Folder.Path() + "missing.fdb\town.ini\n"));
  // The missing target is an error, so the run ends with 2 even though "own" succeeds.
  EXPECT_EQ(run.Status, 2) << run.Err;
  EXPECT_EQ(StatusOf(ReadSummary(Report), "own"), "success");
  EXPECT_EQ(StatusOf(ReadSummary(Report), "conflict"), "failures");
  auto files = FolderFiles(Report);
  // At least three logs, the conflict's failure log, the two summaries and the journal make seven.
  EXPECT_GE(files.size(), 7u);
  files.emplace_back("standard output", run.Out);
  files.emplace_back("standard error", run.Err);
  // The check runs over every report file and both streams, with a third fixed string checked
  // alongside the two passwords.
  for (const auto& [name, bytes] : files)
    for (const std::string& password : {fleetPassword, targetPassword, std::string("quillfern")})
      EXPECT_EQ(bytes.find(password), std::string::npos) << password << " in " << name;
}

// A dry run writes the script it would apply as <name>.sql and tells the terminal so, leaving the
// target's schema unchanged.
TEST_F(Fleet, ADryRunWritesEachScriptAndChangesNothing) {
  TTempDatabase older(kOlder);
  const std::string before = ComparableSchema(older.Path());
  auto run = RunFleet(WriteTargets("older\t" + older.Path() + "\n"), {"--dry-run"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(ReadFile(Report + "older.sql").find("ALTER TABLE T ADD NAME VARCHAR(20);"),
            std::string::npos);
  EXPECT_NE(run.Out.find("nada foi aplicado"), std::string::npos) << run.Out;
  EXPECT_EQ(ComparableSchema(older.Path()), before);
  // A dry run's journal does not count as done for a real run.
  auto real = RunFleet(WriteTargets("older\t" + older.Path() + "\n"), {"--resume"});
  EXPECT_EQ(real.Status, 0) << real.Err;
  EXPECT_EQ(TargetOf(ReadSummary(Report), "older")["earlier_run"], false);
  EXPECT_EQ(ComparableSchema(older.Path()), ComparableSchema(Master.Path()));
}

// Kills a run partway through, then checks that --resume skips only the target already finished
// against the same master.
TEST_F(Fleet, ResumeAfterAKilledRunUpdatesOnlyTheRest) {
  TTempDatabase first(kOlder);
  TTempDatabase last(kOlder);
  // The listener accepts connections but never answers, so a target pointed at it blocks until the
  // listener goes away.
  auto hanging = std::make_unique<TSilentListener>();
  // A server that never answers holds the run at its second target, one at a time.
  std::string targets =
      WriteTargets("first\t" + first.Path() + "\nhang\t127.0.0.1/" +
                   std::to_string(hanging->Port()) + ":/none.fdb\nlast\t" + last.Path() + "\n");
  {
    // One job at a time, so "last" cannot start while "hang" is blocked.
    TBackgroundRun run(Folder.Path(), Arguments(targets, {"--jobs", "1"}));
    // A journal line for "first" means it has finished; hang.log then shows the second target has
    // started.
    ASSERT_TRUE(WaitFor([&] {
      return ReadFile(Report + "journal.tsv").find("first") != std::string::npos;
    })) << run.Err();
    ASSERT_TRUE(WaitFor([&] { return ReportHas("hang.log"); }));
    // SIGKILL to the whole group allows no cleanup, so no summary is written; the shell-style
    // status is 128 + 9 = 137.
    run.SignalGroup(SIGKILL);
    EXPECT_EQ(run.Wait().Status, 128 + SIGKILL);
  }
  // Closing the listener makes later connections to its port fail instead of blocking, so "hang"
  // ends as an error on the resumed run.
  hanging.reset();
  EXPECT_FALSE(ReportHas("summary.json"));
  EXPECT_FALSE(ReportHas("last.log"));
  const std::string firstLog = ReadFile(Report + "first.log");
  // A new run into the same folder must say it is a resumption.
  auto refused = RunFleet(targets);
  EXPECT_EQ(refused.Status, 2);
  EXPECT_NE(refused.Err.find("--resume"), std::string::npos) << refused.Err;

  // Status 2 comes from "hang"; "first" is reported from the journal with its log untouched, and
  // "last" is updated for the first time.
  auto resumed = RunFleet(targets, {"--resume"});
  EXPECT_EQ(resumed.Status, 2) << resumed.Err;
  auto summary = ReadSummary(Report);
  EXPECT_EQ(StatusOf(summary, "first"), "success");
  EXPECT_EQ(TargetOf(summary, "first")["earlier_run"], true);
  EXPECT_EQ(ReadFile(Report + "first.log"), firstLog) << "the finished target is left alone";
  EXPECT_EQ(StatusOf(summary, "hang"), "error");
  EXPECT_EQ(StatusOf(summary, "last"), "success");
  EXPECT_EQ(ComparableSchema(last.Path()), ComparableSchema(Master.Path()));
  EXPECT_NE(resumed.Out.find("1 concluido(s) numa execucao anterior"), std::string::npos)
      << resumed.Out;

  // Another master is another fleet run: nothing counts as done.
  Master.Run("ALTER TABLE T ADD EXTRA INTEGER;");
  // The master was just altered, so its identity no longer matches the journal's entry; "first" is
  // updated again and now carries EXTRA.
  auto changed = RunFleet(targets, {"--resume"});
  EXPECT_EQ(changed.Status, 2) << changed.Err;
  summary = ReadSummary(Report);
  EXPECT_EQ(TargetOf(summary, "first")["earlier_run"], false);
  EXPECT_EQ(ComparableSchema(first.Path()), ComparableSchema(Master.Path()));
}

// A single SIGINT while the only job is blocked: the running target ends on its own, and the one
// still queued is never started.
TEST_F(Fleet, OneInterruptStartsNoNewTargetAndTheSummaryMarksThemNotStarted) {
  TTempDatabase later(kOlder);
  auto hanging = std::make_unique<TSilentListener>();
  std::string targets = WriteTargets("hang\t127.0.0.1/" + std::to_string(hanging->Port()) +
                                     ":/none.fdb\nlater\t" + later.Path() + "\n");
  TBackgroundRun run(Folder.Path(), Arguments(targets, {"--jobs", "1"}));
  // The interrupt is sent only once the first target has a log, so it arrives while that target is
  // under way.
  ASSERT_TRUE(WaitFor([&] { return ReportHas("hang.log"); })) << run.Err();
  run.SignalGroup(SIGINT);
  ASSERT_TRUE(WaitFor([&] { return run.Err().find("Interrompido:") != std::string::npos; }))
      << run.Err();
  // Releasing the listener here lets the blocked connection fail, and that is what lets the run
  // finish.
  hanging.reset();
  auto ended = run.Wait();
  // The hanging target's error gives 2; "later" is marked not-started and gets no log.
  EXPECT_EQ(ended.Status, 2) << ended.Err;
  auto summary = ReadSummary(Report);
  EXPECT_EQ(summary["interrupted"], true);
  EXPECT_EQ(StatusOf(summary, "hang"), "error");
  EXPECT_EQ(StatusOf(summary, "later"), "not-started");
  EXPECT_FALSE(ReportHas("later.log"));
  EXPECT_NE(ended.Out.find("1 nao iniciado(s)"), std::string::npos) << ended.Out;
  // "later" still has the single column of kOlder, so nothing was applied to it.
  EXPECT_EQ(
      later.QueryText("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'T'"),
      "1");
}

// Checks that the first SIGINT, which reaches isql too because it shares the process group, does
// not abort a DDL batch already running.
TEST_F(Fleet, TheFirstInterruptLetsARunningIsqlBatchFinish) {
  std::string procedures = "SET TERM ^ ;\n";
  for (int i = 0; i < 120; ++i)
    procedures += "CREATE PROCEDURE PX" + std::to_string(i) +
                  " (A INTEGER) RETURNS (B INTEGER) AS BEGIN B = A + " + std::to_string(i) +
                  "; SUSPEND; END^\n";
  // AUTODDL OFF runs the 120 procedures as one transaction in the master.
  Master.Run("SET AUTODDL OFF;\n" + procedures + "SET TERM ; ^\n");
  TTempDatabase busy(kOlder);
  const std::string targets = WriteTargets("busy\t" + busy.Path() + "\n");
  // The terminal's Ctrl-C reaches the whole process group, isql included, while the batch is
  // surely running: isql waits until the fleet has taken the interrupt.
  TIsqlHold hold(Folder);
  // The hold folder goes first in PATH, so the fleet finds the held isql before the real one.
  TScopedEnvironment path;
  path.Set("PATH", hold.Folder() + ":" + std::getenv("PATH"));
  TBackgroundRun run(Folder.Path(), Arguments(targets, {"--no-data"}));
  ASSERT_TRUE(WaitFor([&] { return hold.Started(); })) << run.Err();
  run.SignalGroup(SIGINT);
  ASSERT_TRUE(WaitFor([&] { return run.Err().find("Interrompido:") != std::string::npos; }))
      << run.Err();
  // Released only after the fleet has reported the interrupt, so the batch finishes while the
  // interrupt is already in effect.
  hold.Release();
  auto ended = run.Wait();
  // The finished batch counts as success, exit 0, and every one of the 120 procedures is present.
  EXPECT_EQ(ended.Status, 0) << ended.Err << ReadFile(Report + "busy.log");
  EXPECT_EQ(StatusOf(ReadSummary(Report), "busy"), "success");
  EXPECT_EQ(
      busy.QueryText("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME STARTING 'PX'"),
      "120");
}

// A second SIGINT cancels the running target between statements, commits what already ran, and
// leaves the queued target not-started.
TEST_F(Fleet, ASecondInterruptStopsTheRunningTargetsAtAStatementBoundary) {
  // Enough statements for three batches: the first is under way when the stop comes, the last
  // far off.
  const int tables = 250;
  // 250 tables, each with one index, give 500 statements for the fleet to apply.
  std::string big;
  for (int i = 0; i < tables; ++i) {
    std::string table = "BIG" + std::to_string(i);
    big += "CREATE TABLE " + table +
           " (ID INTEGER NOT NULL PRIMARY KEY, A VARCHAR(20), B INTEGER);\n" + "CREATE INDEX IX_" +
           table + " ON " + table + " (A, B);\n";
  }
  // One transaction: isql would otherwise commit each statement, which takes seconds.
  Master.Run("SET AUTODDL OFF;\n" + big);
  // Both targets start empty, so every one of the 500 statements must be applied to them.
  TTempDatabase busy("");
  TTempDatabase later("");
  std::string targets = WriteTargets("busy\t" + busy.Path() + "\nlater\t" + later.Path() + "\n");
  TBackgroundRun run(Folder.Path(), Arguments(targets, {"--jobs", "1"}));
  // "Executando DDL" in busy.log shows the statements are being applied before the first interrupt
  // is sent.
  ASSERT_TRUE(WaitFor([&] {
    return ReadFile(Report + "busy.log").find("Executando DDL") != std::string::npos;
  })) << run.Err();
  run.SignalGroup(SIGINT);
  ASSERT_TRUE(WaitFor([&] { return run.Err().find("Interrompido:") != std::string::npos; }));
  // Sent only after the first interrupt has been acknowledged, so it counts as the second.
  run.SignalGroup(SIGINT);
  auto ended = run.Wait();
  EXPECT_EQ(ended.Status, 2) << ended.Err;
  auto summary = ReadSummary(Report);
  EXPECT_EQ(StatusOf(summary, "busy"), "cancelled") << ReadFile(Report + "busy.log");
  EXPECT_EQ(TargetOf(summary, "busy")["closing_message"], "Atualização cancelada pelo operador.");
  EXPECT_EQ(StatusOf(summary, "later"), "not-started");
  EXPECT_NE(ReadFile(Report + "busy.log").find("[CANCELADO]"), std::string::npos);
  // What ran is committed; the rest is left for the next run.
  int made = std::stoi(busy.QueryText(
      "SELECT (SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING 'BIG') + "
      "(SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME STARTING 'IX_BIG') FROM RDB$DATABASE"));
  // Between 1 and 499 objects exist: some statements were committed, and the stop came before the
  // last.
  EXPECT_GT(made, 0);
  EXPECT_LT(made, 2 * tables);
}

TEST_F(Fleet, WhatATargetStillLacksWhenReadBackIsAFailureOfThatTarget) {
  // The real isql; once it has ended on the target named "broken", someone else drops the
  // procedure it made there.
  const std::string bin = Folder.Path() + "bin/";
  // The wrapper runs the real isql with the same arguments and keeps its exit status. The "for
  // database" loop leaves the last argument in $database, and when that path contains "broken" the
  // wrapper drops procedure P there afterwards.
  std::filesystem::create_directory(bin);
  // When the program is not found on PATH, the usual install path is used.
  const std::string isql = platform::FindProgram("isql-fb").value_or("/usr/bin/isql-fb");
  // Single quotes around the real path keep the shell from splitting or expanding it.
  std::ofstream(bin + "isql-fb") << "#!/bin/sh\n'" << isql << "' \"$@\"; status=$?\n"
                                 << "for database; do :; done\n"
                                 << "case \"$database\" in *broken*) printf 'DROP PROCEDURE P;\\nCOMMIT;\\n' | '"
                                 << isql << "' -q \"$database\";; esac\n"
                                 << "exit $status\n";
  // owner_all makes the wrapper executable for the test's user.
  std::filesystem::permissions(bin + "isql-fb", std::filesystem::perms::owner_all);
  TScopedEnvironment path;
  path.Set("PATH", bin + ":" + std::getenv("PATH"));
  TTempDatabase fine(kOlder);
  // TTempDatabase files are named db.fdb, so this one is created by hand to put "broken" into its
  // path where the wrapper's pattern can see it.
  TTempFolder brokenFolder;
  const std::string broken = brokenFolder.Path() + "broken.fdb";
  RunIsql("CREATE DATABASE '" + broken + "' USER 'SYSDBA' DEFAULT CHARACTER SET NONE;\n" + kOlder);
  auto run = RunFleet(WriteTargets("fine\t" + fine.Path() + "\nbroken\t" + broken + "\n"), {"--no-data"});
  // isql reported success, yet the read-back finds P missing, so the target ends with a failure
  // and the run exits 1.
  EXPECT_EQ(run.Status, 1) << run.Out << run.Err;
  auto summary = ReadSummary(Report);
  EXPECT_EQ(StatusOf(summary, "fine"), "success");
  const auto& failed = TargetOf(summary, "broken");
  // The failure is counted once, with a fixed verification message, and written to the target's
  // failure log.
  EXPECT_EQ(failed["status"], "failures");
  EXPECT_EQ(failed["failures"], 1);
  EXPECT_EQ(failed["first_error"], "FALHA VERIFICACAO: procedure P ausente no cliente apos a atualizacao");
  EXPECT_NE(ReadFile(Report + "broken.erros_atualizacao.log").find("FALHA VERIFICACAO: procedure P ausente"),
            std::string::npos);
  EXPECT_NE(ReadFile(Report + "broken.log").find("Verificando o resultado..."), std::string::npos);
  EXPECT_FALSE(ReportHas("fine.erros_atualizacao.log"));
  EXPECT_NE(run.Out.find("Banco atualizado com 1 falha(s). Veja o log."), std::string::npos) << run.Out;
}

// Symbolic links planted under each report file name must be replaced by regular files, never
// written through, in both dry and real runs.
TEST_F(Fleet, ReportFilesReplaceLinksPlantedInTheFolderAndNeverWriteThroughThem) {
  TTempDatabase conflict(std::string(kOlder) + "CREATE TABLE V (A INTEGER);\n");
  const std::string targets = WriteTargets("loja\t" + conflict.Path() + "\n");
  const std::vector<std::string> planted = {"loja.log",     "loja.erros_atualizacao.log",
                                            "loja.sql",     "summary.json",
                                            "summary.html", "summary.json.tmp"};
  // Both modes end with 1 because the conflict's view is refused even in the comparison a dry run
  // makes.
  for (const bool dryRun : {true, false}) {
    SCOPED_TRACE(dryRun ? "dry run" : "run");
    const std::string report = Folder.Path() + (dryRun ? "dry/" : "real/");
    std::filesystem::create_directories(report);
    std::vector<std::string> victims;
    for (const auto& name : planted) {
      victims.push_back(Folder.Path() + "victim-" + name);
      std::ofstream(victims.back()) << "not the report's";
      std::filesystem::create_symlink(victims.back(), report + name);
    }
    std::vector<std::string> more = {"--report", report};
    if (dryRun) more.push_back("--dry-run");
    auto run = RunFleet(targets, more);
    EXPECT_EQ(run.Status, 1) << run.Err;
    // Each victim still holds its planted text, so no write followed a link.
    for (const auto& victim : victims) EXPECT_EQ(ReadFile(victim), "not the report's") << victim;
    // The files the run writes are its own now; the name it no longer uses is left alone.
    for (const auto& name : planted)
      EXPECT_EQ(std::filesystem::is_symlink(std::filesystem::symlink_status(report + name)),
                name == "summary.json.tmp")
          << name;
    // Every planted name the run writes is now a regular file; summary.json.tmp, which the run
    // does not use, is still a link.
    EXPECT_EQ(StatusOf(ReadSummary(report), "loja"), "failures");
    EXPECT_NE(ReadFile(report + "loja.log").find("Banco: " + conflict.Path()), std::string::npos);
    if (dryRun) {
      EXPECT_NE(ReadFile(report + "loja.sql").find("ALTER TABLE T ADD NAME"), std::string::npos);
      EXPECT_FALSE(std::filesystem::exists(report + "loja.erros_atualizacao.log"));
    } else {
      EXPECT_NE(ReadFile(report + "loja.erros_atualizacao.log").find("V e uma tabela"),
                std::string::npos);
      EXPECT_NE(ReadFile(report + "summary.html").find("href=\"loja.erros_atualizacao.log\""),
                std::string::npos);
    }
  }
}

// Each case prepares the report folder or its journal so that another party could control it, and
// expects the run to refuse with status 2 before touching anything.
TEST_F(Fleet, AReportFolderOrJournalSomeoneElseCouldHavePreparedIsRefused) {
  TTempDatabase older(kOlder);
  const std::string targets = WriteTargets("older\t" + older.Path() + "\n");
  const std::string before = ComparableSchema(older.Path());
  const std::string elsewhere = Folder.Path() + "elsewhere/";
  std::filesystem::create_directories(elsewhere);
  // Only root can change a file's owner, so the ownership cases run only as root.
  const bool root = geteuid() == 0;
  const struct {
    const char* Label;
    std::function<void()> Prepare;
    std::vector<std::string> More;
    std::string Message;
    bool NeedsRoot;
  } cases[] = {
      {"a folder that is a link",
       [&] { std::filesystem::create_symlink(elsewhere, Folder.Path() + "report"); }, {},
       "Pasta de relatorio recusada: " + Report + ": e um link simbolico", false},
      {"a journal that is a dangling link, resumed",
       [&] {
         // The dangling link points into "elsewhere", which must stay empty if the run refuses it.
         std::filesystem::create_directories(Report);
         std::filesystem::create_symlink(elsewhere + "journal.tsv", Report + "journal.tsv");
       },
       {"--resume"}, "Arquivo recusado: " + Report + "journal.tsv: e um link simbolico", false},
      {"a journal that is a dangling link",
       [&] {
         // Without --resume, the dangling link still counts as an existing journal and is refused
         // as an earlier run's.
         std::filesystem::create_directories(Report);
         std::filesystem::create_symlink(elsewhere + "journal.tsv", Report + "journal.tsv");
       },
       {}, "A pasta de relatorio " + Report + " ja tem o diario de uma execucao anterior", false},
      {"another user's folder",
       [&] {
         std::filesystem::create_directories(Report);
         // lchown changes the folder itself to another uid and gid.
         ASSERT_EQ(lchown(Report.c_str(), 65534, 65534), 0);
       },
       {}, "Pasta de relatorio recusada: " + Report + ": pertence a outro usuario", true},
      {"another user's journal, resumed",
       [&] {
         std::filesystem::create_directories(Report);
         std::ofstream(Report + "journal.tsv") << "";
         ASSERT_EQ(lchown((Report + "journal.tsv").c_str(), 65534, 65534), 0);
       },
       {"--resume"}, "Arquivo recusado: " + Report + "journal.tsv: pertence a outro usuario", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    // Runs as an ordinary user skip these cases rather than fail.
    if (c.NeedsRoot && !root) continue;  // only root can give a file to another user
    // remove_all on a link removes only the link, so "elsewhere" survives between cases.
    std::filesystem::remove_all(Folder.Path() + "report");
    c.Prepare();
    auto run = RunFleet(targets, c.More);
    EXPECT_EQ(run.Status, 2) << run.Err;
    EXPECT_NE(run.Err.find("Error: " + c.Message), std::string::npos) << run.Err;
    // Nothing was written through a link into "elsewhere", and no summary was produced.
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    EXPECT_FALSE(std::filesystem::exists(Report + "summary.json"));
  }
  // The target's schema is unchanged after every case, so no case reached the database.
  EXPECT_EQ(ComparableSchema(older.Path()), before) << "nothing ran";
}

TEST_F(Fleet, UsageErrors) {
  // Each list lacks a required part or holds a value or flag the fleet parser rejects. Each is
  // expected to exit 2 with the fleet usage text.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"fleet"},
                                                    {"fleet", "--targets"},
                                                    {"fleet", "--targets", "x", "--jobs", "0"},
                                                    {"fleet", "--targets", "x", "--jobs", "many"},
                                                    {"fleet", "--targets", "x", "--resume"},
                                                    {"fleet", "--targets", "x", "--bogus"}}) {
    auto run = RunQarnUpdate(Folder.Path(), arguments);
    EXPECT_EQ(run.Status, 2) << arguments.back();
    EXPECT_NE(run.Err.find("Usage: qarn-update fleet"), std::string::npos) << run.Err;
  }
  // Help exits 0, lists --resume, and the top-level help names the fleet subcommand.
  auto help = RunQarnUpdate(Folder.Path(), {"fleet", "--help"});
  EXPECT_EQ(help.Status, 0);
  EXPECT_NE(help.Out.find("--resume"), std::string::npos);
  EXPECT_NE(RunQarnUpdate(Folder.Path(), {"--help"}).Out.find("qarn-update fleet"),
            std::string::npos);
}

}  // namespace
