// Statements and blocks go to the target in batches, each one EXECUTE BLOCK in a transaction of
// its own, yet every refusal is still its own failure entry naming its statement with the message
// the statement alone gets, every other statement of the batch is applied, progress moves batch
// by batch, and a stop request ends the run between two batches, leaving the rest to a later run.

#include <gtest/gtest.h>

#include <algorithm>

#include "TFbStatement.h"
#include "TempDatabase.h"
#include "UDBStructureUpdater.h"
#include "UpdateRun.h"
#include "apply/StatementBatch.h"
#include "text/TextRules.h"

using namespace testsupport;
using Lines = std::vector<std::string>;

namespace {

// Where a stop request is raised: once the run reports this phase this far.
struct TStopAt {
  TUpdatePhase Phase = TUpdatePhase::Comparing;
  int Done = -1;  // -1: never
};

// What applying a script left, beside the outcome: how many statements went to the target for it
// (each a round trip of its own over a link), and the counts the two phases reported, in order.
struct TApplied : TUpdateOutcome {
  long long Sent = 0;
  std::vector<int> DdlCounts, PsqlCounts;
  Lines Executed() const {
    Lines executed;
    for (const auto& line : Log)
      if (line.rfind("Executando DDL: ", 0) == 0) executed.push_back(line.substr(16));
    return executed;
  }
};

// Applies a script to the target the way an update does, raising a stop request where asked;
// its PSQL blocks in batches through the client library unless APsqlInBatches is false.
TApplied Apply(const TTempDatabase& target, TStringList script, TStopAt AStopAt = {}, bool APsqlInBatches = true) {
  TTempFolder folder;
  auto t = target.Connect();
  TDBStructureUpdater engine(nullptr, t.get());
  engine.SetExecutableFolder(folder.Path());
  engine.SetPsqlInBatches(APsqlInBatches);
  TStopRequest stop;
  engine.SetStopRequest(&stop);
  TApplied applied;
  engine.SetOnLog([&](const std::string& line) { applied.Log.push_back(line); });
  engine.SetOnStage([&](TUpdatePhase APhase, const std::string&, int AValue, int) {
    auto& counts = APhase == TUpdatePhase::RunningPsql ? applied.PsqlCounts : applied.DdlCounts;
    if (counts.empty() || counts.back() != AValue) counts.push_back(AValue);
    if (APhase == AStopAt.Phase && AValue == AStopAt.Done) stop.Request();
  });
  // Statements, not the target's transactions: Firebird starts one of its own now and then for
  // DDL, which the engine never sees.
  const auto before = fb::TFbStatement::ExecutionCount();
  engine.ExecuteScript(&script);
  applied.Sent = static_cast<long long>(fb::TFbStatement::ExecutionCount() - before);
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

// The user objects a database holds: tables, views, procedures and generators, sorted.
Lines Objects(const TTempDatabase& ADatabase) {
  return SelectRows(*ADatabase.Connect(),
                    "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
                    "UNION ALL SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES "
                    "UNION ALL SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0 "
                    "ORDER BY 1");
}

TEST(GroupedApply, AStatementRefusedInABatchFailsAloneWithItsOwnMessageAndTheOthersAreApplied) {
  const struct {
    const char* Name;
    const char* Refused;
    const char* Because;  // a word of the server's message
  } cases[] = {
      {"refused as it runs", "ALTER TABLE NOPE ADD X INTEGER", "NOPE"},
      {"refused only when the batch commits", "CREATE UNIQUE INDEX UQ_DUP ON DUP (ID)", "duplicate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // What the statement alone, in a transaction of its own, is told.
    TTempDatabase alone(kTarget);
    TApplied byItself = Apply(alone, Statements({c.Refused}));
    ASSERT_EQ(byItself.Errors.size(), 1u) << byItself.LogText();

    TTempDatabase target(kTarget);
    const Lines statements = {"CREATE TABLE A1 (ID INTEGER)", "ALTER TABLE T ADD EXTRA INTEGER", c.Refused,
                              "CREATE TABLE A2 (ID INTEGER)", "CREATE GENERATOR G_LAST"};
    TApplied applied = Apply(target, Statements(statements));
    ASSERT_EQ(applied.Errors, byItself.Errors) << applied.LogText();
    EXPECT_EQ(applied.Errors[0].rfind("FALHA DDL: " + std::string(c.Refused) + " | ", 0), 0u) << applied.Errors[0];
    EXPECT_NE(applied.Errors[0].find(c.Because), std::string::npos) << applied.Errors[0];
    // The batch, taken back, then each statement in a transaction of its own.
    EXPECT_EQ(applied.Sent, 1 + static_cast<long long>(statements.size()));
    // One "Executando DDL" line per statement, in order, however many times it ran.
    EXPECT_EQ(applied.Executed(), statements);
    EXPECT_EQ(Objects(target), (Lines{"A1", "A2", "DUP", "G_LAST", "T"}));
    EXPECT_EQ(target.QueryText("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME = 'EXTRA'"), "1");
  }
}

TEST(GroupedApply, ARefusedKeyInABatchStillGetsItsContingencyIndex) {
  TTempDatabase target(kTarget);
  TApplied applied = Apply(target, Statements({"CREATE TABLE A1 (ID INTEGER)", "ALTER TABLE DUP ADD PRIMARY KEY (ID)",
                                               "ALTER TABLE T ADD EXTRA INTEGER"}));
  EXPECT_TRUE(applied.Errors.empty()) << applied.LogText();
  EXPECT_EQ(applied.WarningCount, 1);
  EXPECT_TRUE(applied.Logged("[CONTINGENCIA SUCESSO] Indice IDX_ALT_DUP_ID criado para garantir performance!"))
      << applied.LogText();
  std::string schema = ExtractSchema(target.Path());
  for (const char* made : {"CREATE TABLE A1", "EXTRA INTEGER", "IDX_ALT_DUP_ID"})
    EXPECT_NE(schema.find(made), std::string::npos) << made << "\n" << schema;
}

TEST(GroupedApply, StatementTextsArriveThroughABatchAsTheyDoAlone) {
  // Quotes, an alternative literal, a comment to the end of the statement, characters beyond
  // ASCII: all of them inside the batch's own literals.
  const std::vector<Lines> statements = {
      {"ALTER TABLE T ADD NOTE VARCHAR(20) DEFAULT 'it''s' -- a comment to the end", ";"},
      {"ALTER TABLE T ADD MARK VARCHAR(20) DEFAULT q'{a 'b' c}';"},
      {"COMMENT ON TABLE T IS 'cora\xC3\xA7\xC3\xA3o ''citado'' /* nada */';"},
  };
  auto script = [](const std::vector<Lines>& AStatements) {
    TStringList lines;
    for (const auto& statement : AStatements)
      for (const auto& line : statement) lines.Add(line);
    return lines;
  };
  // What the target stores of them.
  auto texts = [](const TTempDatabase& ADatabase) {
    return SelectRows(*ADatabase.Connect(),
                      "SELECT RDB$DEFAULT_SOURCE FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'T' "
                      "AND RDB$FIELD_NAME IN ('NOTE', 'MARK') "
                      "UNION ALL SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T'");
  };
  TTempDatabase batched(kTarget), alone(kTarget);
  TApplied applied = Apply(batched, script(statements));
  EXPECT_TRUE(applied.Errors.empty()) << applied.LogText();
  EXPECT_EQ(applied.Sent, 1);
  for (const auto& statement : statements) Apply(alone, script({statement}));
  const Lines stored = texts(batched);
  EXPECT_EQ(stored, texts(alone));
  EXPECT_NE(std::find(stored.begin(), stored.end(), "DEFAULT q'{a 'b' c}'"), stored.end());
  EXPECT_NE(std::find(stored.begin(), stored.end(), "cora\xC3\xA7\xC3\xA3o 'citado' /* nada */"), stored.end());
}

TEST(GroupedApply, AStatementTooLongForABatchRunsOnItsOwnAndTheOthersStillGoInBatches) {
  std::string twoByteCharacters;
  for (int i = 0; i < 16000; ++i) twoByteCharacters += "\xC3\xA7";
  const struct {
    const char* Name;
    std::string Statement;
    long long Sent;  // the statement before it alone, itself, and the two after it
  } cases[] = {
      {"longer than a batch", "CREATE TABLE LONG1 (ID INTEGER) /* " + std::string(kApplyBatchLimits.MaxBytes, 'x') + " */",
       3},
      {"more characters than the server's literal takes",
       "CREATE TABLE LONG1 (ID INTEGER) /* " + std::string(17000, 'x') + " */", 3},
      // Twice the bytes of its characters, and still few enough of them: one batch.
      {"as many bytes in fewer characters", "COMMENT ON TABLE T IS '" + twoByteCharacters + "'", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDatabase target(kTarget);
    TApplied applied = Apply(target, Statements({"CREATE TABLE B1 (ID INTEGER)", c.Statement,
                                                 "CREATE TABLE B2 (ID INTEGER)", "CREATE TABLE B3 (ID INTEGER)"}));
    EXPECT_TRUE(applied.Errors.empty()) << applied.LogText();
    EXPECT_EQ(applied.Sent, c.Sent);
    for (const char* table : {"B1", "B2", "B3"})
      EXPECT_EQ(target.QueryText("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '" +
                                 std::string(table) + "'"),
                "1")
          << table;
  }
  // The characters arrived as themselves, not as twice as many bytes read one by one.
  TTempDatabase target(kTarget);
  Apply(target, Statements({"CREATE TABLE B1 (ID INTEGER)", "COMMENT ON TABLE T IS '" + twoByteCharacters + "'"}));
  EXPECT_EQ(target.QueryText("SELECT CHAR_LENGTH(RDB$DESCRIPTION) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T'"),
            "16000");
}

TEST(GroupedApply, ProgressMovesBatchByBatchAndAStopEndsTheRunBetweenTwoBatches) {
  // Statements long enough that a few of them fill a batch.
  const std::string padding = "/* " + std::string(kApplyBatchLimits.MaxBytes / 5, 'x') + " */";
  const struct {
    const char* Name;
    TUpdatePhase Phase;
    std::string Pattern;  // what each item is, around its number
    std::string Suffix;
  } cases[] = {
      {"DDL statements", TUpdatePhase::ApplyingDdl, "CREATE TABLE B", " (ID INTEGER) " + padding},
      {"PSQL blocks", TUpdatePhase::RunningPsql, "CREATE PROCEDURE B", " AS BEGIN " + padding + " END"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Lines items, names;
    for (int i = 1; i <= 10; ++i) {
      items.push_back(c.Pattern + std::to_string(i) + c.Suffix);
      names.push_back("B" + std::to_string(i));
    }
    const std::vector<TStatementBatch> batches = PlanBatches(items, kApplyBatchLimits);
    ASSERT_GE(batches.size(), 3u);
    const bool psql = c.Phase == TUpdatePhase::RunningPsql;
    auto script = [&](size_t AFrom) {
      Lines rest(items.begin() + static_cast<long>(AFrom), items.end());
      return psql ? Blocks(rest) : Statements(rest);
    };
    auto counts = [&](const TApplied& AApplied) { return psql ? AApplied.PsqlCounts : AApplied.DdlCounts; };

    // Stopped once the first batch is in: the run ends there, the rest not begun.
    TTempDatabase target("");
    const int first = static_cast<int>(batches[0].End);
    TApplied stopped = Apply(target, script(0), {c.Phase, first});
    EXPECT_TRUE(stopped.Errors.empty()) << stopped.LogText();
    EXPECT_EQ(counts(stopped), (std::vector<int>{0, first}));
    EXPECT_TRUE(stopped.LoggedFrom("[CANCELADO] Atualizacao interrompida apos " + std::to_string(first) + " de 10"))
        << stopped.LogText();
    EXPECT_EQ(stopped.Sent, 1);
    Lines made = Objects(target), expected(names.begin(), names.begin() + first);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(made, expected);

    // The rest, in a later run: the count moves by each batch's size.
    TApplied rest = Apply(target, script(static_cast<size_t>(first)));
    EXPECT_TRUE(rest.Errors.empty()) << rest.LogText();
    std::vector<int> expectedCounts{0};
    for (size_t b = 1; b < batches.size(); ++b) expectedCounts.push_back(static_cast<int>(batches[b].End) - first);
    EXPECT_EQ(counts(rest), expectedCounts);
    EXPECT_EQ(rest.Sent, static_cast<long long>(batches.size() - 1));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(Objects(target), names);
  }
}

TEST(GroupedApply, ARefusedBlockFailsAloneThroughIsqlWhileTheOthersAreCreated) {
  // In batches through the client library (the batch refused, isql runs its blocks), or through
  // isql from the start: the same entries.
  for (bool inBatches : {true, false}) {
    SCOPED_TRACE(inBatches ? "in batches" : "through isql");
    TTempDatabase target(kTarget);
    TApplied applied =
        Apply(target,
              Blocks({"CREATE PROCEDURE P1 AS BEGIN END", "CREATE VIEW V_BAD AS SELECT MISSING_COLUMN FROM T",
                      "CREATE PROCEDURE P2 AS BEGIN INSERT INTO NOPE VALUES (1); END",
                      "CREATE VIEW V_OK AS SELECT ID FROM T", "CREATE PROCEDURE P3 AS BEGIN EXECUTE PROCEDURE P1; END"}),
              {}, inBatches);
    EXPECT_TRUE(applied.Logged("Executando 5 bloco(s) PSQL via ISQL nativo...")) << applied.LogText();
    ASSERT_EQ(applied.Errors.size(), 2u) << applied.LogText();
    EXPECT_EQ(applied.Errors[0].rfind("FALHA PSQL (ISQL): ", 0), 0u) << applied.Errors[0];
    EXPECT_NE(applied.Errors[0].find("MISSING_COLUMN"), std::string::npos) << applied.Errors[0];
    EXPECT_NE(applied.Errors[0].find("| bloco: CREATE VIEW V_BAD AS SELECT MISSING_COLUMN FROM T"), std::string::npos)
        << applied.Errors[0];
    EXPECT_NE(applied.Errors[1].find("| bloco: CREATE PROCEDURE P2 AS BEGIN INSERT INTO NOPE VALUES (1); END"),
              std::string::npos)
        << applied.Errors[1];
    std::string schema = ExtractSchema(target.Path());
    for (const char* made : {"PROCEDURE P1", "PROCEDURE P3", "VIEW V_OK"})
      EXPECT_NE(schema.find(made), std::string::npos) << made << "\n" << schema;
    for (const char* refused : {"V_BAD", "PROCEDURE P2"})
      EXPECT_EQ(schema.find(refused), std::string::npos) << refused;
  }
}

TEST(GroupedApply, AStopBeforeAPhasesFirstBatchLeavesItAllToALaterRun) {
  const char* const master =
      "CREATE TABLE S1 (ID INTEGER);\nCREATE TABLE S2 (ID INTEGER);\nCREATE TABLE S3 (ID INTEGER);\n"
      "SET TERM ^ ;\nCREATE PROCEDURE Q1 AS BEGIN END^\nCREATE PROCEDURE Q2 AS BEGIN END^\n"
      "CREATE PROCEDURE Q3 AS BEGIN END^\nSET TERM ; ^\n";
  const struct {
    const char* Name;
    TStopAt StopAt;
    Lines Made;  // what the first run leaves
  } cases[] = {
      {"the DDL", {TUpdatePhase::ApplyingDdl, 0}, {}},
      {"the PSQL blocks", {TUpdatePhase::RunningPsql, 0}, {"S1", "S2", "S3"}},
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
    TApplied first = Apply(target, script, c.StopAt);
    EXPECT_TRUE(first.Errors.empty()) << first.LogText();
    EXPECT_TRUE(first.LoggedFrom("[CANCELADO] ")) << first.LogText();
    EXPECT_FALSE(first.Logged("SUCESSO TOTAL: Todos os comandos foram aplicados sem falhas!"));
    EXPECT_EQ(Objects(target), c.Made);
    // A second run picks up what is left.
    TUpdateOutcome second = RunStructureUpdate(reference, target);
    EXPECT_TRUE(second.Errors.empty()) << second.LogText();
    EXPECT_EQ(ComparableSchema(target.Path()), ComparableSchema(reference.Path()));
  }
}

}  // namespace
