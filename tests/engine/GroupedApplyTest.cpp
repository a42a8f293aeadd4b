// Statements and blocks run in groups that share a transaction, yet every failure is still its
// own entry naming its statement, every other statement of the group is applied, and a stop
// request ends the run between two statements, leaving the rest to a later run.

#include <gtest/gtest.h>

#include <algorithm>

#include "TempDatabase.h"
#include "UDBStructureUpdater.h"
#include "UpdateRun.h"
#include "text/TextRules.h"

using namespace testsupport;
using Lines = std::vector<std::string>;

namespace {

// Where a stop request is raised: once the run reports this phase this far.
struct TStopAt {
  TUpdatePhase Phase = TUpdatePhase::Comparing;
  int Done = -1;  // -1: never
};

// Applies a script to the target the way an update does, raising a stop request where asked.
TUpdateOutcome Apply(TTempDatabase& target, TStringList script, TStopAt AStopAt = {}) {
  TTempFolder folder;
  auto t = target.Connect();
  TDBStructureUpdater engine(nullptr, t.get());
  engine.SetExecutableFolder(folder.Path());
  TStopRequest stop;
  engine.SetStopRequest(&stop);
  TUpdateOutcome applied;
  engine.SetOnLog([&](const std::string& line) { applied.Log.push_back(line); });
  engine.SetOnStage([&](TUpdatePhase APhase, const std::string&, int AValue, int) {
    if (APhase == AStopAt.Phase && AValue == AStopAt.Done) stop.Request();
  });
  engine.ExecuteScript(&script);
  const auto& errors = engine.ErrorsList().Items();
  if (errors.size() > 1) applied.Errors.assign(errors.begin() + 1, errors.end());
  applied.WarningCount = engine.WarningCount();
  return applied;
}

TStringList Statements(const Lines& AStatements) {
  TStringList script;
  for (const auto& statement : AStatements) {
    script.Add(statement + ";");
    script.Add("");
  }
  return script;
}

TStringList Blocks(const Lines& ABlocks) {
  TStringList script;
  for (const auto& block : ABlocks) {
    script.Add("/*BEGIN PSQL*/");
    script.Add(block);
    script.Add("/*END PSQL*/");
    script.Add("");
  }
  return script;
}

const char* const kTarget =
    "CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(10));\n"
    "CREATE TABLE DUP (ID INTEGER NOT NULL);\n"
    "INSERT INTO DUP VALUES (1);\nINSERT INTO DUP VALUES (1);\n";

TEST(GroupedApply, AStatementRefusedInTheMiddleOfAGroupFailsAloneAndTheOthersAreApplied) {
  TTempDatabase target(kTarget);
  // The missing table fails as it runs, the key the rows break and the unique index over
  // duplicates only when their transaction commits.
  TUpdateOutcome applied = Apply(
      target, Statements({"CREATE TABLE A1 (ID INTEGER)", "ALTER TABLE NOPE ADD X INTEGER",
                          "CREATE TABLE A2 (ID INTEGER)", "ALTER TABLE DUP ADD PRIMARY KEY (ID)",
                          "CREATE UNIQUE INDEX UQ_DUP ON DUP (ID)",
                          "ALTER TABLE T ADD EXTRA INTEGER", "CREATE GENERATOR G_LAST"}));
  ASSERT_EQ(applied.Errors.size(), 2u) << applied.LogText();
  EXPECT_EQ(applied.Errors[0].rfind("FALHA DDL: ALTER TABLE NOPE ADD X INTEGER | ", 0), 0u) << applied.Errors[0];
  EXPECT_EQ(applied.Errors[1].rfind("FALHA DDL: CREATE UNIQUE INDEX UQ_DUP ON DUP (ID) | ", 0), 0u) << applied.Errors[1];
  EXPECT_NE(applied.Errors[1].find("duplicate"), std::string::npos) << applied.Errors[1];
  // The refused key is the warning it always was, with its contingency index.
  EXPECT_EQ(applied.WarningCount, 1);
  EXPECT_TRUE(applied.Logged(
      "[CONTINGENCIA SUCESSO] Indice IDX_ALT_DUP_ID criado para garantir performance!"))
      << applied.LogText();
  // One "Executando DDL" line per statement, in order, however many times it ran.
  Lines executed;
  for (const auto& line : applied.Log)
    if (line.rfind("Executando DDL: ", 0) == 0) executed.push_back(line.substr(16));
  EXPECT_EQ(executed, (Lines{"CREATE TABLE A1 (ID INTEGER)", "ALTER TABLE NOPE ADD X INTEGER",
                             "CREATE TABLE A2 (ID INTEGER)", "ALTER TABLE DUP ADD PRIMARY KEY (ID)",
                             "CREATE UNIQUE INDEX UQ_DUP ON DUP (ID)", "ALTER TABLE T ADD EXTRA INTEGER",
                             "CREATE GENERATOR G_LAST"}));
  std::string schema = ExtractSchema(target.Path());
  for (const char* made : {"CREATE TABLE A1", "CREATE TABLE A2", "EXTRA INTEGER", "CREATE GENERATOR G_LAST",
                           "IDX_ALT_DUP_ID"})
    EXPECT_NE(schema.find(made), std::string::npos) << made << "\n" << schema;
  EXPECT_EQ(schema.find("UQ_DUP"), std::string::npos);
}

TEST(GroupedApply, ABlockRefusedInTheMiddleOfABatchFailsAloneAndTheOthersAreCreated) {
  TTempDatabase target(kTarget);
  TUpdateOutcome applied =
      Apply(target, Blocks({"CREATE PROCEDURE P1 AS BEGIN END",
                            "CREATE VIEW V_BAD AS SELECT MISSING_COLUMN FROM T",
                            "CREATE PROCEDURE P2 AS BEGIN INSERT INTO NOPE VALUES (1); END",
                            "CREATE VIEW V_OK AS SELECT ID FROM T",
                            "CREATE PROCEDURE P3 AS BEGIN EXECUTE PROCEDURE P1; END"}));
  ASSERT_EQ(applied.Errors.size(), 2u) << applied.LogText();
  EXPECT_NE(applied.Errors[0].find("MISSING_COLUMN"), std::string::npos) << applied.Errors[0];
  EXPECT_NE(applied.Errors[0].find("| bloco: CREATE VIEW V_BAD AS SELECT MISSING_COLUMN FROM T"), std::string::npos)
      << applied.Errors[0];
  EXPECT_NE(applied.Errors[1].find("| bloco: CREATE PROCEDURE P2 AS BEGIN INSERT INTO NOPE VALUES (1); END"),
            std::string::npos)
      << applied.Errors[1];
  std::string schema = ExtractSchema(target.Path());
  for (const char* made : {"PROCEDURE P1", "PROCEDURE P3", "VIEW V_OK"})
    EXPECT_NE(schema.find(made), std::string::npos) << made << "\n" << schema;
  for (const char* refused : {"V_BAD", "PROCEDURE P2"}) EXPECT_EQ(schema.find(refused), std::string::npos) << refused;
}

TEST(GroupedApply, AStopRequestEndsTheRunBetweenTwoStatementsAndALaterRunDoesTheRest) {
  const char* const master =
      "CREATE TABLE S1 (ID INTEGER);\nCREATE TABLE S2 (ID INTEGER);\nCREATE TABLE S3 (ID INTEGER);\n"
      "SET TERM ^ ;\nCREATE PROCEDURE Q1 AS BEGIN END^\nCREATE PROCEDURE Q2 AS BEGIN END^\n"
      "CREATE PROCEDURE Q3 AS BEGIN END^\nSET TERM ; ^\n";
  const struct {
    const char* Name;
    TStopAt StopAt;
    Lines Made;  // what the first run leaves
  } cases[] = {
      {"during the DDL", {TUpdatePhase::ApplyingDdl, 2}, {"S1", "S2"}},
      {"during the isql batch", {TUpdatePhase::RunningPsql, 1}, {"Q1", "S1", "S2", "S3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDatabase reference(master);
    TTempDatabase target("");
    TStringList script;
    {
      auto m = reference.Connect();
      auto t = target.Connect();
      TDBStructureUpdater engine(m.get(), t.get());
      engine.BuildScript(&script);
    }
    TUpdateOutcome first = Apply(target, script, c.StopAt);
    EXPECT_TRUE(first.Errors.empty()) << first.LogText();
    EXPECT_NE(
        std::find_if(first.Log.begin(), first.Log.end(),
                     [](const std::string& line) { return line.rfind("[CANCELADO] ", 0) == 0; }),
        first.Log.end())
        << first.LogText();
    EXPECT_FALSE(first.Logged("SUCESSO TOTAL: Todos os comandos foram aplicados sem falhas!"));
    Lines made;
    for (const auto& row : SelectRows(*target.Connect(),
                                      "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
                                      "UNION ALL SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES ORDER BY 1"))
      made.push_back(row);
    EXPECT_EQ(made, c.Made);
    // A second run picks up what is left.
    TUpdateOutcome second = RunStructureUpdate(reference, target);
    EXPECT_TRUE(second.Errors.empty()) << second.LogText();
    EXPECT_EQ(ComparableSchema(target.Path()), ComparableSchema(reference.Path()));
  }
}

}  // namespace
