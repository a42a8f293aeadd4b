#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "Fixtures.h"
#include "text/TextRules.h"
#include "TempDatabase.h"
#include "UpdateRun.h"
#include "UDBStructureUpdater.h"

using namespace testsupport;
using Lines = std::vector<std::string>;

namespace {

// An engine over a master and a target, logging into Log, with its folder for isql's
// temporary files and the failure log set to a folder of the test's own.
class Execution : public ::testing::Test {
 protected:
  // Subclasses pass their own target SQL to seed rows and objects for their cases. The members are
  // built in declaration order, so Folder, Master and Target exist before this body connects to
  // them.
  explicit Execution(const std::string& targetSql = "CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(10));")
      : Master("CREATE TABLE M (ID INTEGER);"), Target(targetSql) {
    MasterDb = Master.Connect();
    TargetDb = Target.Connect();
    // The engine receives raw pointers. Engine is declared after both connections, so it is
    // destroyed first and never outlives them.
    Engine = std::make_unique<TDBStructureUpdater>(MasterDb.get(), TargetDb.get());
    // Every path in this fixture is made by appending a file name straight to Folder.Path(), so
    // that path is expected to end with a separator.
    Engine->SetExecutableFolder(Folder.Path());
    Engine->SetOnLog([this](const std::string& line) { Log.push_back(line); });
    Engine->SetOnProgress([this](int v, int m) { Progress.emplace_back(v, m); });
  }

  // The engine is expected to write its failure log under this name in the executable folder.
  std::string FailureLog() const { return Folder.Path() + "erros_atualizacao.log"; }
  // Detects leftover isql input or log files by name prefix. rfind(prefix, 0) == 0 is a
  // starts-with test.
  bool NoTemporaryFilesLeft() const {
    for (const auto& entry : std::filesystem::directory_iterator(Folder.Path()))
      if (entry.path().filename().string().rfind("temp_psql", 0) == 0) return false;
    return true;
  }
  // A stand-in isql in the executable folder, running the given shell commands.
  void FakeIsql(const std::string& commands) {
    std::string fake = Folder.Path() + "isql-fb";
    // The temporary stream closes at the end of this statement, so the script is flushed before
    // chmod runs and before the engine can execute it.
    std::ofstream(fake) << "#!/bin/sh\n" << commands << "\n";
    // Mode 0755 makes the script executable, so the engine can start it as isql-fb.
    chmod(fake.c_str(), 0755);
  }

  TTempFolder Folder;
  TTempDatabase Master;
  TTempDatabase Target;
  std::unique_ptr<fb::TFbConnection> MasterDb;
  std::unique_ptr<fb::TFbConnection> TargetDb;
  std::unique_ptr<TDBStructureUpdater> Engine;
  Lines Log;
  std::vector<std::pair<int, int>> Progress;
};

TEST_F(Execution, AllStatementsSucceed) {
  // Blank lines separate statements. The log shows each statement without its trailing semicolon.
  TStringList script{"CREATE GENERATOR G1;", "", "ALTER TABLE T ADD EXTRA INTEGER;", ""};
  Engine->ExecuteScript(&script);
  EXPECT_EQ(Log, (Lines{"Executando DDL: CREATE GENERATOR G1",
                        "Executando DDL: ALTER TABLE T ADD EXTRA INTEGER",
                        "--------------------------------------------------",
                        "SUCESSO TOTAL: Todos os comandos foram aplicados sem falhas!",
                        "--------------------------------------------------"}));
  // Progress runs over the statements and blocks as they run.
  EXPECT_EQ(Progress, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
  // A run with no failures must not create the failure log.
  EXPECT_FALSE(std::filesystem::exists(FailureLog()));
  EXPECT_EQ(Engine->ErrorsList().Count(), 0);
}

TEST_F(Execution, EmptyScriptRunsNothingAndKeepsEarlierFailures) {
  TStringList failing{"ALTER TABLE NOPE ADD X INTEGER;"};
  Engine->ExecuteScript(&failing);
  // A failing run leaves two entries: a dated header, then one entry per failure. This is why
  // later tests count failures as Count() - 1.
  ASSERT_EQ(Engine->ErrorsList().Count(), 2);  // header and the failure
  Log.clear();
  TStringList empty;
  // An empty list and a null pointer are handled the same way: each logs one line and leaves the
  // earlier failures untouched.
  Engine->ExecuteScript(&empty);
  Engine->ExecuteScript(nullptr);
  EXPECT_EQ(Log, (Lines{"Nao ha script para executar.", "Nao ha script para executar."}));
  EXPECT_EQ(Engine->ErrorsList().Count(), 2);
}

TEST_F(Execution, FailuresOfDdlAndBlocksAreCountedLoggedAndWrittenToTheFailureLog) {
  TStringList script{"ALTER TABLE NOPE ADD X INTEGER;",
                     "",
                     "CREATE GENERATOR G_OK;",
                     "",
                     "/*BEGIN PSQL*/",
                     "CREATE VIEW V_BAD AS SELECT MISSING_COLUMN FROM T",
                     "/*END PSQL*/",
                     "",
                     "/*BEGIN PSQL*/",
                     "CREATE PROCEDURE P_OK AS BEGIN END",
                     "/*END PSQL*/",
                     ""};
  // The script mixes one failing DDL statement, one good statement and two PSQL blocks, one of
  // which the server refuses.
  Engine->ExecuteScript(&script);

  const auto& errors = Engine->ErrorsList().Items();
  // At least the header plus the DDL failure and the PSQL failure.
  ASSERT_GE(errors.size(), 3u);
  // Dated in ISO 8601, whatever the locale, and naming the database.
  EXPECT_TRUE(std::regex_match(
      errors[0], std::regex("--- ERROS DA ATUALIZACAO EM [0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:"
                            "[0-9]{2}[+-][0-9]{2}:[0-9]{2} NO BANCO " +
                            Target.Path() + " ---")))
      << errors[0];
  // A DDL entry starts with the statement, then " | ", then the server's message, flattened onto
  // one line as the next check requires.
  EXPECT_EQ(errors[1].rfind("FALHA DDL: ALTER TABLE NOPE ADD X INTEGER | ", 0), 0u) << errors[1];
  EXPECT_EQ(errors[1].find('\n'), std::string::npos);
  EXPECT_EQ(errors[2].rfind("FALHA PSQL (ISQL): ", 0), 0u) << errors[2];
  EXPECT_NE(std::find(Log.begin(), Log.end(), "Executando DDL: CREATE GENERATOR G_OK"), Log.end());
  EXPECT_NE(std::find(Log.begin(), Log.end(), "Executando 2 bloco(s) PSQL via ISQL nativo..."), Log.end());
  EXPECT_NE(std::find(Log.begin(), Log.end(), "[LOG ISQL] Resposta do Firebird:"), Log.end());
  // The summary counts failures only, so the header is subtracted. For example, three entries give
  // "ocorreram 2 falhas:".
  std::string summary = "ATENCAO: O script finalizou, mas ocorreram " +
                        std::to_string(errors.size() - 1) + " falhas:";
  EXPECT_NE(std::find(Log.begin(), Log.end(), summary), Log.end());
  // The failure-log path is the second-to-last log line, so some line follows it.
  EXPECT_EQ(Log[Log.size() - 2], "Log de falhas salvo em: " + FailureLog());

  std::string file = ReadFile(FailureLog());
  std::string expected;
  // The file holds exactly the entries, in order, each ending in CRLF.
  for (const auto& e : errors) expected += e + "\r\n";
  EXPECT_EQ(file, expected);
  EXPECT_TRUE(NoTemporaryFilesLeft());

  // The good procedure was created through isql and the target is attached again.
  ASSERT_TRUE(TargetDb->IsOpen());
  TStringList again{"/*BEGIN PSQL*/", "CREATE PROCEDURE P_OK AS BEGIN END", "/*END PSQL*/"};
  // Rerunning P_OK must fail, which proves the first run created it. Get(1) being this new failure
  // shows that a run with statements starts a fresh list. The isql output lines are joined with "
  // | ", and the block text follows "bloco:".
  Engine->ExecuteScript(&again);
  EXPECT_EQ(Engine->ErrorsList().Get(1),
            "FALHA PSQL (ISQL): Statement failed, SQLSTATE = 42000 | unsuccessful metadata update | "
            "-CREATE PROCEDURE P_OK failed | -Procedure P_OK already exists | bloco: CREATE PROCEDURE "
            "P_OK AS BEGIN END");

  // A run without failures leaves the file; a run with failures replaces it.
  std::string before = ReadFile(FailureLog());
  TStringList fine{"CREATE GENERATOR G_FINE;"};
  // A failure-free run leaves the previous failure log as it was.
  Engine->ExecuteScript(&fine);
  EXPECT_EQ(ReadFile(FailureLog()), before);
  TStringList other{"ALTER TABLE OTHER_MISSING ADD X INTEGER;"};
  // A failing run overwrites the file rather than appending to it, so the earlier P_OK entry is
  // gone.
  Engine->ExecuteScript(&other);
  EXPECT_NE(ReadFile(FailureLog()).find("OTHER_MISSING"), std::string::npos);
  EXPECT_EQ(ReadFile(FailureLog()).find("P_OK"), std::string::npos);
}

class Contingency : public Execution {
 protected:
  // DUP holds duplicate rows, so a key on its columns is refused. KEYED already has a unique
  // constraint on (A, B). CHILD's row (9, 9) has no matching row in KEYED, so the foreign key is
  // refused.
  Contingency()
      : Execution(
            "CREATE TABLE DUP (ID INTEGER NOT NULL, LOJA INTEGER NOT NULL);\n"
            "INSERT INTO DUP VALUES (1, 1);\nINSERT INTO DUP VALUES (1, 1);\n"
            "CREATE TABLE KEYED (A INTEGER NOT NULL, B INTEGER NOT NULL, CONSTRAINT UQ_KEYED UNIQUE (A, B));\n"
            "INSERT INTO KEYED VALUES (1, 1);\n"
            "CREATE TABLE CHILD (A INTEGER, B INTEGER);\nINSERT INTO CHILD VALUES (9, 9);\n") {}
};

TEST_F(Contingency, FailedKeysFallBackToAnIndex) {
  const std::string pk = "ALTER TABLE DUP ADD CONSTRAINT PK_DUP PRIMARY KEY (ID, LOJA)";
  TStringList script{pk + ";"};
  Engine->ExecuteScript(&script);
  ASSERT_GE(Log.size(), 3u);
  // The contingency index name is IDX_ALT_ followed by the table and its columns joined by
  // underscores: DUP, ID, LOJA gives IDX_ALT_DUP_ID_LOJA.
  EXPECT_EQ(Log[1].rfind("[AVISO CONFLITO] AVISO PK/FK: " + pk + " | Motivo: ", 0), 0u) << Log[1];
  EXPECT_EQ(Log[2], "[CONTINGENCIA SUCESSO] Indice IDX_ALT_DUP_ID_LOJA criado para garantir performance!");
  EXPECT_EQ(Log[4], "AVISO: 1 chave(s) PK/FK recusada(s) pelo cliente, com indice de contingencia no lugar:");
  EXPECT_EQ(Log[5], "  -> " + pk);
  // A refused key whose index is created counts as a warning, not a failure.
  EXPECT_EQ(Engine->WarningCount(), 1);
  EXPECT_EQ(Engine->ErrorsList().Count(), 0);

  Log.clear();
  TStringList unnamed{"ALTER TABLE DUP ADD PRIMARY KEY (ID, LOJA);"};
  // The index made in the first step already covers (ID, LOJA), so no second index is created.
  Engine->ExecuteScript(&unnamed);
  EXPECT_EQ(Log[2], "[CONTINGENCIA OK] Indice em DUP (ID, LOJA) ja indexado fisicamente.");

  Log.clear();
  TStringList foreign{"ALTER TABLE CHILD ADD CONSTRAINT FK_CHILD FOREIGN KEY (A, B) REFERENCES KEYED (A, B);"};
  Engine->ExecuteScript(&foreign);
  EXPECT_EQ(Log[2], "[CONTINGENCIA SUCESSO] Indice IDX_ALT_CHILD_A_B criado para garantir performance!");

  Log.clear();
  TStringList keyed{"alter table KEYED add constraint PK_KEYED primary key (A, B);"};
  // The lowercase statement is still recognised, and KEYED's existing constraint counts as an
  // index on those columns.
  Engine->ExecuteScript(&keyed);
  EXPECT_EQ(Log[2], "[CONTINGENCIA OK] A tabela KEYED (A, B) ja possui indice/chave ativa no cliente.");

  // A unique key the rows break is a key like the others: a warning with its index, no failure.
  Log.clear();
  TStringList unique{"ALTER TABLE DUP ADD CONSTRAINT UQ_DUP UNIQUE (LOJA);"};
  Engine->ExecuteScript(&unique);
  EXPECT_EQ(Log[2], "[CONTINGENCIA SUCESSO] Indice IDX_ALT_DUP_LOJA criado para garantir performance!");
  // Still 1 after several runs that each warned, so WarningCount is per run, not cumulative.
  EXPECT_EQ(Engine->WarningCount(), 1);
  EXPECT_EQ(Engine->ErrorsList().Count(), 0);

  Log.clear();
  TStringList unknown{"ALTER TABLE NO_TABLE ADD CONSTRAINT PK_X PRIMARY KEY (ID);"};
  // With no table, the index also cannot be made. The refusal then becomes a failure and not a
  // warning.
  Engine->ExecuteScript(&unknown);
  EXPECT_EQ(Log[2].rfind("[CONTINGENCIA AVISO] Indice IDX_ALT_NO_TABLE_ID nao criado: ", 0), 0u) << Log[2];
  ASSERT_EQ(Engine->ErrorsList().Count(), 2);
  EXPECT_EQ(Engine->ErrorsList().Get(1).rfind("FALHA DDL: ALTER TABLE NO_TABLE", 0), 0u);
  EXPECT_EQ(Engine->WarningCount(), 0);
}

class ContingencyNames : public Execution {
 protected:
  // An index on OTHER already holds the name IDX_ALT_DUP_ID that a key on DUP (ID) would produce.
  // "low er" has quoted lowercase names with a space and duplicate rows.
  ContingencyNames()
      : Execution(
            "CREATE TABLE DUP (ID INTEGER NOT NULL, LOJA INTEGER NOT NULL);\n"
            "INSERT INTO DUP VALUES (1, 1);\nINSERT INTO DUP VALUES (1, 1);\n"
            "CREATE TABLE OTHER (X INTEGER);\n"
            "CREATE INDEX IDX_ALT_DUP_ID ON OTHER (X);\n"
            "CREATE TABLE \"low er\" (\"id\" INTEGER, \"Loja\" INTEGER);\n"
            "INSERT INTO \"low er\" VALUES (1, 1);\nINSERT INTO \"low er\" VALUES (1, 1);\n") {}
};

TEST_F(ContingencyNames, ANameTakenByAnotherIndexIsNotAnIndexOfTheseColumns) {
  TStringList script{"ALTER TABLE DUP ADD CONSTRAINT PK_DUP PRIMARY KEY (ID);",
                     "ALTER TABLE \"low er\" ADD CONSTRAINT \"pk low\" PRIMARY KEY (\"id\", \"Loja\");"};
  Engine->ExecuteScript(&script);
  // Because the name is taken by an index on another table, the engine creates a new index with
  // the suffix _2 instead of treating that one as covering DUP.
  EXPECT_NE(std::find(Log.begin(), Log.end(),
                      "[CONTINGENCIA SUCESSO] Indice IDX_ALT_DUP_ID_2 criado para garantir performance!"),
            Log.end());
  // For the generated name, quoted identifiers are uppercased and the space is dropped: "low er",
  // "id", "Loja" gives IDX_ALT_LOWER_ID_LOJA.
  EXPECT_NE(std::find(Log.begin(), Log.end(),
                      "[CONTINGENCIA SUCESSO] Indice IDX_ALT_LOWER_ID_LOJA criado para garantir performance!"),
            Log.end());
  EXPECT_EQ(Engine->WarningCount(), 2);
  EXPECT_EQ(Engine->ErrorsList().Count(), 0);

  // Once the data allows it, the retry creates the key and drops the index made for it.
  TargetDb->Close();
  Target.Run("DELETE FROM DUP; INSERT INTO DUP VALUES (1, 1);");
  TargetDb->Open();
  Log.clear();
  // The return value is the number of keys created: one of the two refused keys. "low er" still
  // has duplicate rows.
  EXPECT_EQ(Engine->RetryContingencyKeys(), 1);
  EXPECT_EQ(Log[1], "[CONTINGENCIA RESOLVIDA] Chave criada: ALTER TABLE DUP ADD CONSTRAINT PK_DUP PRIMARY KEY (ID)");
  EXPECT_EQ(Log[2], "[CONTINGENCIA RESOLVIDA] Indice de contingencia IDX_ALT_DUP_ID_2 removido.");
  EXPECT_EQ(Log[3].rfind("[CONTINGENCIA AVISO] Chave ainda recusada: ALTER TABLE \"low er\"", 0), 0u) << Log[3];

  // The other key's columns are indexed now: a second refusal finds them so.
  Log.clear();
  TStringList again{script.Get(1)};
  // The same quoted statement is refused again. This time the contingency index from the first run
  // is found, and the log keeps the quoted names.
  Engine->ExecuteScript(&again);
  EXPECT_EQ(Log[2], "[CONTINGENCIA OK] Indice em \"low er\" (\"id\", \"Loja\") ja indexado fisicamente.");

  TargetDb->Close();
  std::string schema = ExtractSchema(Target.Path());
  EXPECT_NE(schema.find("CONSTRAINT PK_DUP PRIMARY KEY (ID)"), std::string::npos) << schema;
  // Only the index made for PK_DUP is dropped. The index with the same prefix on OTHER stays.
  EXPECT_EQ(schema.find("IDX_ALT_DUP_ID_2"), std::string::npos) << schema;
  EXPECT_NE(schema.find("IDX_ALT_DUP_ID ON OTHER"), std::string::npos) << schema;
}

TEST_F(Execution, IsqlThatCannotStartIsAFailureAndLeavesNoFiles) {
  const char* savedPath = std::getenv("PATH");
  std::string saved = savedPath ? savedPath : "";
  // An empty PATH keeps isql-fb from being found. The folder has no fake isql, so nothing can
  // start.
  setenv("PATH", "", 1);
  TStringList script{"/*BEGIN PSQL*/", "CREATE PROCEDURE P AS BEGIN END", "/*END PSQL*/", ""};
  Engine->ExecuteScript(&script);
  // PATH is restored before any ASSERT, so a failed assertion cannot leave it empty for later
  // tests.
  setenv("PATH", saved.c_str(), 1);
  ASSERT_EQ(Engine->ErrorsList().Count(), 2);
  // The entry names the executable and the number of blocks left unrun.
  EXPECT_EQ(Engine->ErrorsList().Get(1),
            "FALHA PSQL (ISQL): isql nao pode ser iniciado: isql-fb; 1 bloco(s) nao executado(s)");
  EXPECT_NE(std::find(Log.begin(), Log.end(), "ATENCAO: O script finalizou, mas ocorreram 1 falhas:"), Log.end());
  EXPECT_TRUE(NoTemporaryFilesLeft());
  // The target connection is still open after isql failed to start.
  EXPECT_TRUE(TargetDb->IsOpen());
}

TEST_F(Execution, IsqlGetsItsLoginThroughItsEnvironmentAndNothingElseOfTheEngine) {
  // The stand-in records its arguments, its environment's password, the mode of its input
  // file and every file it holds open.
  FakeIsql("for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + Folder.Path() + "args.txt'\n"
           "printf '%s' \"$ISC_PASSWORD\" > '" + Folder.Path() + "password.txt'\n"
           "stat -c %a \"$7\" >> '" + Folder.Path() + "modes.txt'\n"
           "stat -c %a \"$9\" >> '" + Folder.Path() + "modes.txt'\n"
           "for f in /proc/$$/fd/*; do readlink \"$f\"; done > '" + Folder.Path() + "fds.txt'\n"
           "env > '" + Folder.Path() + "env.txt'\n");
  // The user is passed on isql's command line. The password must reach isql only through
  // ISC_PASSWORD.
  Engine->SetIsqlLogin({"OPERATOR", "s3cret"});
  // A secret of the engine's process that isql has no use for.
  setenv("QARN_CHANGELOG_PASSWORD", "changelog-secret", 1);
  TStringList script{"/*BEGIN PSQL*/", "CREATE PROCEDURE P AS BEGIN END", "/*END PSQL*/", ""};
  Engine->ExecuteScript(&script);
  // Two runs, so the test can show that each run uses its own files.
  Engine->ExecuteScript(&script);

  std::vector<std::string> args = SplitLines(ReadFile(Folder.Path() + "args.txt"));
  // Ten arguments per run, over two runs.
  ASSERT_EQ(args.size(), 20u);
  const std::vector<std::string> fixed = {"-m", "-ch", "UTF8", "-user", "OPERATOR", "-input"};
  EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 6), fixed);
  EXPECT_EQ(args[9], Target.Path());
  // $7 in the fake script is this argument, the input file. $9 is args[8], the .log file.
  EXPECT_EQ(args[6].rfind(Folder.Path() + "temp_psql-", 0), 0u) << args[6];
  // The log path is the input path with its last four characters replaced by .log.
  EXPECT_EQ(args[8], args[6].substr(0, args[6].size() - 4) + ".log");
  // Each run has files of its own.
  EXPECT_NE(args[6], args[16]);
  // Input and log files of both runs, each readable and writable only by the owner.
  EXPECT_EQ(ReadFile(Folder.Path() + "modes.txt"), "600\n600\n600\n600\n");
  EXPECT_EQ(ReadFile(Folder.Path() + "password.txt"), "s3cret");
  // The password never reaches the engine's log.
  for (const auto& line : Log) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
  std::string fds = ReadFile(Folder.Path() + "fds.txt");
  // isql must not inherit the engine's open descriptors, such as the database file or the client
  // library's files.
  EXPECT_EQ(fds.find(".fdb"), std::string::npos) << fds;
  EXPECT_EQ(fds.find("firebird"), std::string::npos) << fds;
  unsetenv("QARN_CHANGELOG_PASSWORD");
  std::string environment = ReadFile(Folder.Path() + "env.txt");
  EXPECT_EQ(environment.find("changelog-secret"), std::string::npos) << environment;
  EXPECT_NE(environment.find("ISC_PASSWORD=s3cret"), std::string::npos);
  EXPECT_TRUE(NoTemporaryFilesLeft());
}

TEST_F(Execution, IsqlsOutcomeIsReadNotAssumed) {
  const struct {
    const char* Name;
    std::string Isql;  // empty: the real one
    int Failures;
    const char* FirstEntry;
  } cases[] = {
      {"killed by a signal", "kill -9 $$", 4, "FALHA PSQL (ISQL): bloco nao executado: CREATE VIEW V_1 AS SELECT ID FROM T"},
      {"error status and no output", "exit 3", 3, "FALHA PSQL (ISQL): bloco nao executado: CREATE VIEW V_1 AS SELECT ID FROM T"},
      // The second block's literal is never closed: isql would take in everything after it,
      // so the block goes to the server by itself and fails alone; the others are created.
      {"a literal that would swallow the blocks after it", "", 1,
       "FALHA PSQL: Dynamic SQL Error -SQL error code = -104 -Unexpected end of command"},
  };
  for (const auto& c : cases) {
    // With no fake isql, the real isql-fb is used. The fake is removed after each case so the next
    // case starts clean.
    if (!c.Isql.empty()) FakeIsql(c.Isql);
    TStringList script{"/*BEGIN PSQL*/", "CREATE VIEW V_1 AS SELECT ID FROM T", "/*END PSQL*/", "",
                       "/*BEGIN PSQL*/", "CREATE VIEW V_2 AS SELECT ID FROM T WHERE NAME = 'it''s", "/*END PSQL*/", "",
                       "/*BEGIN PSQL*/", "CREATE VIEW V_3 AS SELECT ID FROM T", "/*END PSQL*/", ""};
    Log.clear();
    Engine->ExecuteScript(&script);
    std::filesystem::remove(Folder.Path() + "isql-fb");
    ASSERT_GE(Engine->ErrorsList().Count(), 2) << c.Name;
    std::string entries;
    // Index 0 is the header, so only failure entries are collected.
    for (int i = 1; i < Engine->ErrorsList().Count(); ++i) entries += Engine->ErrorsList().Get(i) + "\n";
    EXPECT_EQ(Engine->ErrorsList().Count() - 1, c.Failures) << c.Name << "\n" << entries;
    EXPECT_NE(entries.find(c.FirstEntry), std::string::npos) << c.Name << "\n" << entries;
    // In no case may the run report total success.
    EXPECT_EQ(std::find(Log.begin(), Log.end(), "SUCESSO TOTAL: Todos os comandos foram aplicados sem falhas!"), Log.end());
    EXPECT_TRUE(NoTemporaryFilesLeft()) << c.Name;
  }
}

TEST_F(Execution, AnIsqlThatShowsNoProofOfABlockIsEndedAndTheRestGoesThroughTheClientLibrary) {
  // The real isql, whose output loses the proof of its third statement: as if it had read the
  // third block into a literal. The first two ran in its transaction, not yet committed.
  const std::string standIn = Folder.Path() + "isql-fb";
  // Bash wrapper around the real isql. It sends isql's -output through a FIFO, and grep drops
  // matching lines before they reach the file the engine reads. exec then runs isql-fb with the
  // rewritten arguments.
  std::ofstream(standIn) << "#!/bin/bash\n"
                            "args=(\"$@\")\n"
                            "for i in \"${!args[@]}\"; do\n"
                            "  if [ \"${args[$i]}\" = -output ]; then out=\"${args[$((i+1))]}\"; "
                            "args[$((i+1))]=\"$(dirname \"$0\")/filtered.fifo\"; fi\n"
                            "done\n"
                            "rm -f \"$(dirname \"$0\")/filtered.fifo\"; mkfifo \"$(dirname \"$0\")/filtered.fifo\"\n"
                            "grep --line-buffered -v 'Terminator: .*\\.3^' < \"$(dirname \"$0\")/filtered.fifo\" > "
                            "\"$out\" &\n"
                            "exec isql-fb \"${args[@]}\"\n";
  chmod(standIn.c_str(), 0755);
  TStringList script;
  for (const char* view : {"V_1", "V_2", "V_3", "V_4", "V_5"}) {
    // Only V_4 names a missing column, so it is the one block the server refuses.
    std::string column = std::string(view) == "V_4" ? "MISSING_COLUMN" : "ID";
    for (const auto& line : {std::string("/*BEGIN PSQL*/"), "CREATE VIEW " + std::string(view) + " AS SELECT " + column + " FROM T",
                             std::string("/*END PSQL*/"), std::string("")})
      script.Add(line);
  }
  Engine->ExecuteScript(&script);
  // Each block ran once, through the client library, and the one the server refuses is named.
  std::string entries;
  for (int i = 1; i < Engine->ErrorsList().Count(); ++i) entries += Engine->ErrorsList().Get(i) + "\n";
  // Only V_4 fails: one header plus one entry.
  EXPECT_EQ(Engine->ErrorsList().Count(), 2) << entries;
  EXPECT_EQ(entries.rfind("FALHA PSQL: ", 0), 0u) << entries;
  EXPECT_NE(entries.find("| bloco: CREATE VIEW V_4 AS SELECT MISSING_COLUMN FROM T"), std::string::npos) << entries;
  std::string log;
  for (const auto& line : Log) log += line + "\n";
  // All five blocks are redone through the client library, because the first two ran in isql's
  // uncommitted transaction and were lost when isql was ended.
  EXPECT_NE(log.find("[LOG ISQL] o isql nao mostrou ter executado o bloco CREATE VIEW V_3 AS SELECT ID FROM T; o isql "
                     "foi encerrado e os 5 bloco(s) a partir dali vao pelo client library"),
            std::string::npos)
      << log;
  ASSERT_TRUE(TargetDb->IsOpen());
  // Four views exist: every view except V_4, each created once.
  EXPECT_EQ(SelectRows(*TargetDb, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'V_'"),
            Lines{"4"});
  EXPECT_TRUE(NoTemporaryFilesLeft());
}

TEST(CompleteUpdate, BuildsAppliesAndConverges) {
  TTempFolder folder;
  // Both fixtures load in WIN1252.
  TTempDatabase master(ReadFixture("engine/fixtures/golden_master.sql"), "WIN1252");
  TTempDatabase target(ReadFixture("engine/fixtures/golden_target.sql"), "WIN1252");
  auto m = master.Connect();
  auto t = target.Connect();
  TDBStructureUpdater engine(m.get(), t.get());
  engine.SetExecutableFolder(folder.Path());
  Lines log;
  engine.SetOnLog([&](const std::string& line) { log.push_back(line); });
  // Builds the difference script from master to target, then applies it.
  engine.ExecutarAtualizacaoCompleta();
  EXPECT_EQ(log.front(), "Iniciando sincronizacao de estrutura...");
  EXPECT_EQ(log.back(), "Atualizacao concluida!");
  EXPECT_NE(std::find(log.begin(), log.end(), "SUCESSO TOTAL: Todos os comandos foram aplicados sem falhas!"), log.end())
      << [&] { std::string all; for (auto& l : log) all += l + "\n"; return all; }();

  log.clear();
  // A second full update must find the target already matching the master.
  engine.ExecutarAtualizacaoCompleta();
  EXPECT_EQ(log[log.size() - 3], "Nenhuma diferença estrutural encontrada.");
  EXPECT_EQ(log[log.size() - 2], "O banco de dados ja esta totalmente atualizado!");
}

}  // namespace
