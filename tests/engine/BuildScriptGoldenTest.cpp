/*
 * Checks the structure updater's whole script building against fixed text, on a pair of temporary
 * databases made from the golden master and target fixtures. The first test compares the script,
 * every log line in order, and the progress reports. The second requests a stop from the stage
 * callback at several points; the run must end with an empty script and a cancellation line in the
 * log. The third passes a null script and expects no callback at all. Each test connects to both
 * databases anew and hands the engine the master first and the target second.
 */
#include <gtest/gtest.h>

#include "EUpdaterError.h"
#include "Fixtures.h"
#include "TempDatabase.h"
#include "UDBStructureUpdater.h"

using namespace testsupport;

namespace {

// What the golden master/target pair must produce: every kind of object, missing or
// different, in the fixed order of the passes.
const char* kExpectedScript = R"SQL(CREATE GENERATOR GEN_CLIENTE;

CREATE TABLE CLIENTE (
  ID INTEGER NOT NULL,
  NOME VARCHAR(10) CHARACTER SET UTF8 DEFAULT 'a;b' NOT NULL,
  SIGLA CHAR(2) CHARACTER SET UTF8,
  SALDO NUMERIC(9,2) DEFAULT 0,
  LIMITE DECIMAL(18,4),
  TAXA NUMERIC(4,1),
  INTEIRO NUMERIC(9,0),
  PEQUENO SMALLINT,
  GRANDE BIGINT,
  REAL4 FLOAT,
  REAL8 DOUBLE PRECISION,
  NASC DATE,
  HORA TIME,
  CRIADO TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  OBS BLOB SUB_TYPE TEXT,
  FOTO BLOB
);

CREATE TABLE ITEM (
  ITEM_ID INTEGER NOT NULL,
  QTD INTEGER
);

ALTER TABLE PRODUTO ADD PRECO NUMERIC(15,2) DEFAULT 1 NOT NULL;

ALTER TABLE PRODUTO ALTER PRECO POSITION 3;

CREATE INDEX IDX_CLIENTE_NOME ON CLIENTE (NOME, SIGLA);

CREATE INDEX IDX_CLIENTE_UPPER ON CLIENTE COMPUTED BY (UPPER(NOME));

CREATE UNIQUE DESCENDING INDEX IDX_PRODUTO_DESCR ON PRODUTO (DESCR);

ALTER TABLE ITEM ADD PRIMARY KEY (ITEM_ID);

ALTER TABLE CLIENTE ADD CONSTRAINT PK_CLIENTE PRIMARY KEY (ID);

ALTER TABLE PEDIDO ADD CONSTRAINT PK_PEDIDO PRIMARY KEY (NUM);

ALTER TABLE PRODUTO ADD CONSTRAINT UQ_PRODUTO_EAN UNIQUE (EAN);

ALTER TABLE PEDIDO ADD CONSTRAINT FK_PEDIDO_CLI FOREIGN KEY (CLI) REFERENCES CLIENTE (ID) ON UPDATE CASCADE ON DELETE SET NULL;

ALTER TABLE PEDIDO ADD CONSTRAINT FK_PEDIDO_PROD FOREIGN KEY (PROD) REFERENCES PRODUTO (COD);

/*BEGIN PSQL*/
CREATE VIEW V_CLIENTE AS SELECT ID, NOME FROM CLIENTE
/*END PSQL*/

/*BEGIN PSQL*/
ALTER VIEW V_PRODUTO AS SELECT COD, DESCR, PRECO FROM PRODUTO
/*END PSQL*/

/*BEGIN PSQL*/
CREATE PROCEDURE P_LIMPAR AS BEGIN
  DELETE FROM PEDIDO;
END
/*END PSQL*/

/*BEGIN PSQL*/
CREATE PROCEDURE P_TOTAL (CLI INTEGER, FATOR NUMERIC(9,2)) RETURNS (TOTAL BIGINT, NOME VARCHAR(10)) AS BEGIN
  SELECT COUNT(*) FROM PEDIDO WHERE CLI = :CLI INTO :TOTAL;
  SUSPEND;
END
/*END PSQL*/

/*BEGIN PSQL*/
CREATE OR ALTER PROCEDURE P_VERSAO RETURNS (V INTEGER) AS BEGIN
  V = 2;
  SUSPEND;
END
/*END PSQL*/

/*BEGIN PSQL*/
CREATE TRIGGER TRG_CLIENTE_BI FOR CLIENTE ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(GEN_CLIENTE, 1);
END
/*END PSQL*/

/*BEGIN PSQL*/
CREATE TRIGGER TRG_CLIENTE_BIU FOR CLIENTE INACTIVE BEFORE INSERT OR UPDATE POSITION 5 AS
BEGIN
  NEW.SIGLA = CHAR_LENGTH(NEW.NOME);
END
/*END PSQL*/

/*BEGIN PSQL*/
CREATE OR ALTER TRIGGER TRG_PRODUTO_AIUD FOR PRODUTO ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 2 AS
BEGIN
  /* changed in this release */
END
/*END PSQL*/

)SQL";

// Each pass logs its "Comparando ..." line even when it finds nothing, and its findings follow it.
// INTEG_9 is reported by name here, yet the script adds ITEM's primary key without a CONSTRAINT
// name. The target's gen_cliente does not stand in for GEN_CLIENTE: the generator is still
// missing, and the lower-case one is reported as found only in the target. The last line counts
// the lines of the script.
const std::vector<std::string> kExpectedLog = {
    "Comparando collations...",
    "Comparando roles...",
    "Comparando dominios...",
    "Comparando excecoes...",
    "Comparando generators/sequences...",
    "Generator ausente: GEN_CLIENTE",
    "Somente no cliente: generator gen_cliente",
    "Comparando UDFs...",
    "Comparando tabelas e campos...",
    "Tabela ausente no cliente (Criando): CLIENTE",
    "Tabela ausente no cliente (Criando): ITEM",
    "Campo ausente: PRODUTO.PRECO",
    "Campo fora de posicao: PRODUTO.PRECO",
    "Comparando views...",
    "View ausente: V_CLIENTE",
    "View diferente: V_PRODUTO",
    "Comparando procedures...",
    "Procedure ausente: P_LIMPAR",
    "Procedure ausente: P_TOTAL",
    "Procedure diferente: P_VERSAO",
    "Comparando funcoes...",
    "Comparando packages...",
    "Comparando indices...",
    "Indice ausente: IDX_CLIENTE_NOME",
    "Indice ausente: IDX_CLIENTE_UPPER",
    "Indice ausente: IDX_PRODUTO_DESCR",
    "Comparando constraints PK/UK/FK...",
    "Constraint ausente: INTEG_9",
    "Constraint ausente: PK_CLIENTE",
    "Constraint ausente: PK_PEDIDO",
    "Constraint ausente: UQ_PRODUTO_EAN",
    "Constraint ausente: FK_PEDIDO_CLI",
    "Constraint ausente: FK_PEDIDO_PROD",
    "Comparando constraints CHECK...",
    "Comparando triggers...",
    "Trigger diferente: TRG_PRODUTO_AIUD",
    "Comparando comentarios...",
    "Comparando permissoes...",
    "Comparando banco de dados...",
    "Script gerado com 80 linha(s).",
};

// Each test gets fresh databases built from the fixture SQL, both with the WIN1252 character set,
// so no run sees another's changes.
class BuildScriptGolden : public ::testing::Test {
 protected:
  BuildScriptGolden()
      : Master(ReadFixture("engine/fixtures/golden_master.sql"), "WIN1252"),
        Target(ReadFixture("engine/fixtures/golden_target.sql"), "WIN1252") {}

  TTempDatabase Master;
  TTempDatabase Target;
};

// Puts a newline after every line, the last one included. An empty list gives "", and the expected
// script's final blank line comes from the empty item after the last block.
std::string Joined(const TStringList& script) {
  std::string text;
  for (const auto& line : script.Items()) text += line + "\n";
  return text;
}

// A log callback and a progress callback are set, so every line and every (value, max) report is
// recorded in order.
TEST_F(BuildScriptGolden, ScriptAndLogMatchTheExpectedText) {
  auto master = Master.Connect();
  auto target = Target.Connect();
  TDBStructureUpdater engine(master.get(), target.get());
  TRecorder rec;
  engine.SetOnLog([&](const std::string& line) { rec.Lines.push_back(line); });
  engine.SetOnProgress([&](int value, int max) { rec.Progress.emplace_back(value, max); });
  // The stale line shows that BuildScript replaces the list's content instead of appending to it.
  TStringList script{"left over from an earlier run"};
  engine.BuildScript(&script);

  EXPECT_EQ(Joined(script), kExpectedScript);
  EXPECT_EQ(rec.Lines, kExpectedLog);
  // Five reports against a total of 4: one before the first step and one after each of the four.
  std::vector<std::pair<int, int>> progress = {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}};
  EXPECT_EQ(rec.Progress, progress);
}

// The comparison reports each step (the catalogs kind by kind, then pass by pass and table by
// table) and honours a stop at the next one: nothing follows it, and no script is written.
TEST_F(BuildScriptGolden, AStopDuringTheComparisonEndsItAtTheNextStepWithoutAScript) {
  // One stage report, as the callback receives it.
  struct TStage {
    std::string Detail;
    int Value, Max;
  };
  // Each entry names the report at which the stop is requested. Two fall while the master's and
  // the target's catalogs are read, and two fall on reports with an empty detail, which are the
  // steps of the comparison itself.
  const struct {
    const char* Detail;
    int Value;
  } stopAt[] = {{"lendo o master", 1}, {"lendo o cliente", 7}, {"", 1}, {"", 9}};
  // Every entry runs on fresh connections and a fresh engine, so an earlier stop cannot carry
  // over.
  for (const auto& at : stopAt) {
    SCOPED_TRACE(std::string(at.Detail) + " " + std::to_string(at.Value));
    auto master = Master.Connect();
    auto target = Target.Connect();
    TDBStructureUpdater engine(master.get(), target.get());
    TStopRequest stop;
    engine.SetStopRequest(&stop);
    std::vector<TStage> stages;
    std::vector<std::string> log;
    // The callback fails the test if any report arrives after the stop, then requests the stop
    // when it meets the chosen detail and value. The engine must see the request at its very next
    // step.
    engine.SetOnStage([&](TUpdatePhase phase, const std::string& detail, int value, int max) {
      EXPECT_EQ(phase, TUpdatePhase::Comparing);
      EXPECT_FALSE(stop.Requested()) << "a step after the stop";
      stages.push_back({detail, value, max});
      if (detail == at.Detail && value == at.Value) stop.Request();
    });
    engine.SetOnLog([&](const std::string& line) { log.push_back(line); });
    TStringList script{"left over from an earlier run"};
    engine.BuildScript(&script);
    // The stale line is gone and nothing replaced it: a stopped comparison writes no partial
    // script.
    EXPECT_EQ(script.Count(), 0);
    EXPECT_EQ(log.back(), "[CANCELADO] Comparacao interrompida; nenhum comando foi gerado.");
    EXPECT_TRUE(engine.StopRequested());
    // Counted against a fixed total per step: the kinds of the catalog, then the passes and
    // the master's tables.
    ASSERT_GE(stages.size(), 2u);
    // Only the first report, for reading the master, has a total of 0. Every later one has a
    // positive total that its value never exceeds.
    EXPECT_EQ(stages[0].Detail, "lendo o master");
    EXPECT_EQ(stages[0].Max, 0);
    for (size_t i = 1; i < stages.size(); ++i) {
      EXPECT_GT(stages[i].Max, 0);
      EXPECT_LE(stages[i].Value, stages[i].Max);
    }
  }
}

// With no list to write into, BuildScript returns before logging or reporting any progress.
TEST_F(BuildScriptGolden, NullScriptDoesNothing) {
  auto master = Master.Connect();
  auto target = Target.Connect();
  TDBStructureUpdater engine(master.get(), target.get());
  int calls = 0;
  engine.SetOnLog([&](const std::string&) { ++calls; });
  engine.SetOnProgress([&](int, int) { ++calls; });
  engine.BuildScript(nullptr);
  EXPECT_EQ(calls, 0);
}

}  // namespace
