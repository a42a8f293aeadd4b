/*
 * Checks SummarizeScript, which counts the statements and PSQL blocks of a script written the
 * engine's way and groups them by kind. Also checks PreviewSummary, which turns that summary, plus
 * warning and failure counts, into the lines of a dry-run report.
 */
#include <gtest/gtest.h>

#include "service/ScriptSummary.h"

namespace {

// A script as the engine writes one: statements over one or more lines, blocks between
// their markers, a ";" inside a literal that ends nothing.
TStringList Script() {
  // Five statements, the first over two lines with its ';' inside a literal, and two blocks
  // between markers; the ';' inside a block does not make it a statement.
  return {"CREATE TABLE CLIENTES (ID INTEGER NOT NULL,",
          "  NOME VARCHAR(60) DEFAULT 'a;b');",
          "ALTER TABLE PEDIDOS ADD OBS VARCHAR(200);",
          "ALTER TABLE PEDIDOS ADD TOTAL NUMERIC(15,2);",
          "/*BEGIN PSQL*/",
          "CREATE OR ALTER VIEW V_CLIENTES AS SELECT ID FROM CLIENTES;",
          "/*END PSQL*/",
          "/*BEGIN PSQL*/",
          "CREATE OR ALTER PROCEDURE P_UM RETURNS (N INTEGER) AS BEGIN N = 1; SUSPEND; END;",
          "/*END PSQL*/",
          "CREATE UNIQUE INDEX IX_NOME ON CLIENTES (NOME);",
          "COMMENT ON COLUMN CLIENTES.NOME IS 'x';"};
}

// Kinds are listed in first-seen order, not sorted: CREATE TABLE comes before ALTER TABLE.
TEST(ScriptSummary, CountsStatementsAndBlocksByKindInTheOrderTheyCome) {
  const TScriptSummary summary = SummarizeScript(Script());
  EXPECT_EQ(summary.Statements, 5);
  EXPECT_EQ(summary.Blocks, 2);
  EXPECT_EQ(summary.Unreadable, 0);
  EXPECT_EQ(summary.StatementKinds, (TScriptSummary::TKindCounts{{"CREATE TABLE", 1},
                                                                 {"ALTER TABLE", 2},
                                                                 {"CREATE UNIQUE INDEX", 1},
                                                                 {"COMMENT ON COLUMN", 1}}));
  EXPECT_EQ(summary.BlockKinds, (TScriptSummary::TKindCounts{{"CREATE OR ALTER VIEW", 1},
                                                             {"CREATE OR ALTER PROCEDURE", 1}}));
}

TEST(ScriptSummary, ThePreviewEndsWithEachKindThenTheTotalsWarningsAndFailures) {
  EXPECT_EQ(PreviewSummary(SummarizeScript(Script()), 1, 0),
            (std::vector<std::string>{
                "Visualizacao do script (nada foi aplicado):", "  -> 1 CREATE TABLE",
                "  -> 2 ALTER TABLE", "  -> 1 CREATE UNIQUE INDEX", "  -> 1 COMMENT ON COLUMN",
                "  -> 1 CREATE OR ALTER VIEW (PSQL)", "  -> 1 CREATE OR ALTER PROCEDURE (PSQL)",
                "O script faria 5 comando(s) DDL e 2 bloco(s) PSQL; 1 aviso(s)."}));
  // An empty script still gets the heading and a line saying it would do nothing.
  EXPECT_EQ(PreviewSummary(SummarizeScript(TStringList{}), 0, 0),
            (std::vector<std::string>{"Visualizacao do script (nada foi aplicado):",
                                      "O script nao faria nada; 0 aviso(s)."}));
  // A statement no ";" ends is text the run would report as a failure.
  EXPECT_EQ(
      PreviewSummary(SummarizeScript(TStringList{"ALTER TABLE T ADD X INTEGER"}), 0, 2).back(),
      "O script nao faria nada; 0 aviso(s), 3 falha(s).");
}

}  // namespace
