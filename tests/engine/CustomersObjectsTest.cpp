// Nothing of the customer's is lost, and nothing the update leaves as it is passes for success:
// what Firebird 3 cannot change in place is a warning, what cannot be made is a failure.

#include <gtest/gtest.h>

#include "Convergence.h"
#include "TempDatabase.h"
#include "UpdateRun.h"

using namespace testsupport;

namespace {

// Checks what a structure update does with objects of the customer's own and with differences it
// cannot apply. Each test builds a master and a target TTempDatabase from isql scripts and runs
// RunStructureUpdate. It then checks the TUpdateOutcome's Errors, WarningCount and logged lines,
// queries the target for what must survive, and runs the update again to see whether it is up to
// date, warns again or fails again. kSuccess is the full success line, which no run that leaves a
// warning may log.
const char* const kSuccess = "SUCESSO TOTAL: Todos os comandos foram aplicados sem falhas!";

// The master's body returns 2 and the target's returns 1, so the package differs. The target also
// has MINE, declared in the header, and HIDDEN, which only its body holds. The warning names both:
// HIDDEN is listed first, although the body defines MINE first.
TEST(CustomersObjects, APackageWithRoutinesOfTheCustomersOwnIsLeftAsItIsWithAWarning) {
  TTempDatabase master(
      "SET TERM ^ ;\nCREATE PACKAGE PK AS BEGIN FUNCTION G RETURNS INTEGER; END^\nCREATE PACKAGE "
      "BODY PK AS BEGIN FUNCTION G RETURNS INTEGER AS BEGIN RETURN 2; END END^\nSET TERM ; ^\n");
  TTempDatabase target(
      "SET TERM ^ ;\nCREATE PACKAGE PK AS BEGIN FUNCTION G RETURNS INTEGER; FUNCTION MINE RETURNS "
      "INTEGER; END^\nCREATE PACKAGE BODY PK AS BEGIN FUNCTION G RETURNS INTEGER AS BEGIN RETURN "
      "1; END\n  FUNCTION MINE RETURNS INTEGER AS BEGIN RETURN 7; END\n  PROCEDURE HIDDEN AS BEGIN "
      "END END^\nSET TERM ; ^\n");
  // No failure is expected: the package is left as it is rather than recreated, so the customer's
  // routines cannot break anything.
  TUpdateOutcome first = RunStructureUpdate(master, target);
  EXPECT_TRUE(first.Errors.empty()) << first.LogText();
  EXPECT_EQ(first.WarningCount, 1) << first.LogText();
  EXPECT_TRUE(
      first.Logged("[AVISO] package PK: diferente no master, mas nao recriado; rotinas so do "
                   "cliente: HIDDEN, MINE"))
      << first.LogText();
  // The success line must not appear while a warning is left.
  EXPECT_FALSE(first.Logged(kSuccess));
  // The customer's routine still answers.
  EXPECT_EQ(target.QueryText("SELECT PK.MINE() FROM RDB$DATABASE"), "7");
  // Nothing changed, so the second run finds the same difference and warns once more.
  TUpdateOutcome second = RunStructureUpdate(master, target);
  EXPECT_EQ(second.WarningCount, 1) << second.LogText();
}

// Each case gives a master and an older target that differ only in something Firebird 3 cannot
// alter in place. It also gives the start of the warning that names both definitions.
TEST(CustomersObjects, WhatFirebirdCannotChangeInPlaceIsAWarningWithBothDefinitions) {
  const struct {
    const char* Name;
    std::string Master, Target;
    const char* Warning;  // the logged warning, from its start
    // Only the database character set case overrides this, with empty scripts on both sides, so
    // the character set is the only difference.
    const char* TargetCharset = "WIN1252";
  } cases[] = {
      {"a domain's collation", "CREATE DOMAIN DC AS VARCHAR(10) COLLATE PXW_INTL;",
       "CREATE DOMAIN DC AS VARCHAR(10);",
       "[AVISO] dominio DC: collation padrao no cliente, PXW_INTL no master; o Firebird nao a "
       "altera no lugar"},
      {"a table's kind", "CREATE GLOBAL TEMPORARY TABLE T (ID INTEGER) ON COMMIT PRESERVE ROWS;",
       "CREATE TABLE T (ID INTEGER);",
       "[AVISO] tabela T: persistente no cliente, GLOBAL TEMPORARY ON COMMIT PRESERVE ROWS no "
       "master; o Firebird nao a altera"},
      {"a sequence's start", "CREATE SEQUENCE S START WITH 100;", "CREATE SEQUENCE S;",
       "[AVISO] generator S: START WITH 0 no cliente, 100 no master; nao alterado, o valor atual e "
       "do cliente"},
      {"a collation's attributes",
       "CREATE COLLATION WIN_CI FOR WIN1252 FROM PXW_INTL CASE INSENSITIVE;",
       "CREATE COLLATION WIN_CI FOR WIN1252 FROM PXW_INTL;",
       "[AVISO] collation WIN_CI: FOR WIN1252 FROM EXTERNAL ('PXW_INTL') PAD SPACE CASE SENSITIVE "
       "ACCENT SENSITIVE no cliente, FOR WIN1252 FROM EXTERNAL ('PXW_INTL') PAD SPACE CASE "
       "INSENSITIVE ACCENT SENSITIVE no master"},
      {"the database's character set", "", "",
       "[AVISO] banco: character set padrao UTF8 no cliente, WIN1252 no master; o Firebird nao o "
       "altera",
       "UTF8"},
      {"a column's type under a key that a foreign key of the customer's needs as it is",
       "CREATE TABLE P (ID BIGINT NOT NULL, CONSTRAINT PK_P PRIMARY KEY (ID));\n",
       "CREATE TABLE P (ID INTEGER NOT NULL, CONSTRAINT PK_P PRIMARY KEY (ID));\nCREATE TABLE MINE "
       "(PID INTEGER, CONSTRAINT FK_MINE FOREIGN KEY (PID) REFERENCES P (ID));\n",
       "[AVISO] campo P.ID: INTEGER no cliente, BIGINT no master; nao alterado: constraint PK_P: a "
       "chave estrangeira FK_MINE do cliente depende dela"},
      {"a unique constraint the master makes an index, that a foreign key of the customer's needs",
       "CREATE TABLE T (ID INTEGER);\nCREATE UNIQUE INDEX UX ON T (ID);\n",
       "CREATE TABLE T (ID INTEGER, CONSTRAINT UX UNIQUE (ID));\nCREATE TABLE MINE (PID INTEGER, "
       "CONSTRAINT FK_MINE FOREIGN KEY (PID) REFERENCES T (ID));\n",
       "[AVISO] indice UX: no cliente e o indice da constraint UX; nao alterado: a chave "
       "estrangeira FK_MINE do cliente depende dela"},
  };
  for (const auto& c : cases) {
    // Tags any failed expectation with the case name, since all cases share one loop.
    SCOPED_TRACE(c.Name);
    ExpectWarnedEachRun(c.Master, c.Target, c.Warning, c.TargetCharset);
  }
}

// The master names PK_T and leaves UNIQUE (A) to the server, while the target does the reverse.
// Each key must still be matched by its columns, not its name. The foreign key FK_C differs in its
// delete rule, so it is the one thing recreated.
TEST(CustomersObjects, AKeyNamedOnOneSideAndByTheServerOnTheOtherIsTheSameKey) {
  TTempDatabase master(
      "CREATE TABLE T (ID INTEGER NOT NULL, A INTEGER, CONSTRAINT PK_T PRIMARY KEY (ID), UNIQUE "
      "(A));\nCREATE TABLE C (TID INTEGER, CONSTRAINT FK_C FOREIGN KEY (TID) REFERENCES T (ID) ON "
      "DELETE CASCADE);\n");
  TTempDatabase target(
      "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, A INTEGER, CONSTRAINT UQ_A UNIQUE "
      "(A));\nCREATE TABLE C (TID INTEGER, FOREIGN KEY (TID) REFERENCES T (ID));\nINSERT INTO T "
      "VALUES (1, 1);\nINSERT INTO C VALUES (1);\n");
  TUpdateOutcome first = RunStructureUpdate(master, target);
  EXPECT_TRUE(first.Errors.empty()) << first.LogText();
  EXPECT_EQ(first.WarningCount, 0) << first.LogText();
  // LoggedFrom matches a line by its start, as the server's INTEG_ number is not fixed.
  EXPECT_TRUE(first.LoggedFrom("Constraint PK_T do master existe no cliente como INTEG_"))
      << first.LogText();
  // The master's server-named unique key is reported by its INTEG_ name, found in the target under
  // another name.
  EXPECT_TRUE(first.LoggedFrom("Constraint INTEG_")) << first.LogText();
  // UQ_A matched the master's key, so it is not reported as the customer's only.
  EXPECT_FALSE(first.Logged("Somente no cliente: constraint UQ_A")) << first.LogText();
  // A foreign key whose rules differ is not the same key, whatever its name: it is the master's
  // now.
  EXPECT_EQ(target.QueryText("SELECT TRIM(RDB$DELETE_RULE) FROM RDB$REF_CONSTRAINTS WHERE "
                             "RDB$CONSTRAINT_NAME = 'FK_C'"),
            "CASCADE");
  // The row in C survives the foreign key being dropped and recreated.
  EXPECT_EQ(target.QueryText("SELECT COUNT(*) FROM C"), "1");
  EXPECT_TRUE(RunStructureUpdate(master, target).UpToDate());
}

TEST(CustomersObjects, AServerNamedKeyBehindAnIndexIsNotTheMastersKeyOfTheSameName) {
  // The server numbers its names per database: the master's INTEG_n on Q and the target's on T
  // are two keys that share a name, and the target's gives way to the master's plain index.
  TTempDatabase master(
      "CREATE TABLE Q (A INTEGER, UNIQUE (A));\nCREATE TABLE T (ID INTEGER);\nCREATE UNIQUE "
      "INDEX UX ON T (ID);\n");
  TTempDatabase target(
      "CREATE TABLE T (ID INTEGER, UNIQUE (ID) USING INDEX UX);\nINSERT INTO T VALUES (1);\n");
  const char* const kKeyOf =
      "SELECT TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME = ";
  std::string key = target.QueryText(std::string(kKeyOf) + "'T'");
  // rfind with position 0 is a starts-with test. ASSERT stops the test if the server did not name
  // the key INTEG_, since the clash below would not happen.
  ASSERT_EQ(key.rfind("INTEG_", 0), 0u) << key;
  // Both databases must have given the same name to different keys, or the case is not covered.
  ASSERT_EQ(master.QueryText(std::string(kKeyOf) + "'Q'"), key);
  TUpdateOutcome first = RunStructureUpdate(master, target);
  EXPECT_TRUE(first.Errors.empty()) << first.LogText();
  EXPECT_EQ(first.WarningCount, 0) << first.LogText();
  // The target's key on T is dropped in favour of the master's plain unique index UX, logged under
  // the shared name, with no warning.
  EXPECT_TRUE(first.Logged("Constraint do cliente substituida pelo indice: " + key))
      << first.LogText();
  // The row of T is kept across the swap.
  EXPECT_EQ(target.QueryText("SELECT COUNT(*) FROM T"), "1");
  EXPECT_TRUE(RunStructureUpdate(master, target).UpToDate());
}

// Each name is a table, view or procedure in the master and another kind in the target: T, X, V
// and P. B exists on both sides only so the views have something to select from. Each clash is a
// structural failure, listed in this order.
TEST(CustomersObjects, ANameTheTargetGivesToAnotherKindOfObjectIsAFailure) {
  TTempDatabase master(
      "CREATE TABLE B (ID INTEGER);\nCREATE TABLE T (ID INTEGER);\nCREATE TABLE X (ID "
      "INTEGER);\nCREATE VIEW V AS SELECT ID FROM B;\nSET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN "
      "END^\nSET TERM ; ^\n");
  TTempDatabase target(
      "CREATE TABLE B (ID INTEGER);\nCREATE VIEW T AS SELECT ID FROM B;\nCREATE TABLE V (ID "
      "INTEGER);\nCREATE TABLE P (ID INTEGER);\nSET TERM ^ ;\nCREATE PROCEDURE X AS BEGIN "
      "END^\nSET TERM ; ^\n");
  TUpdateOutcome first = RunStructureUpdate(master, target);
  EXPECT_EQ(first.Errors,
            (std::vector<std::string>{
                "FALHA ESTRUTURA: tabela T: no cliente T e uma view; nao criada nem comparada",
                "FALHA ESTRUTURA: tabela X: no cliente X e uma procedure; nao criada",
                "FALHA ESTRUTURA: view V: no cliente V e uma tabela; nao criada",
                "FALHA ESTRUTURA: procedure P: no cliente P e uma tabela ou view; nao criada"}))
      << first.LogText();
  // A run with failures must not report that no differences were found.
  EXPECT_FALSE(first.Logged("Nenhuma diferença estrutural encontrada."));
  // Nothing was created, so a second run meets the same four clashes.
  EXPECT_EQ(RunStructureUpdate(master, target).Errors.size(), 4u);
}

// Widening the key column from VARCHAR(10) to VARCHAR(20) drops and recreates the customer's
// FK_MINE without a warning. This differs from the INTEGER to BIGINT case above, which is left
// with one. The recreated key must keep ON DELETE CASCADE, and both tables keep their rows.
TEST(CustomersObjects, AColumnTypeChangedUnderAKeyKeepsTheCustomersForeignKeyAndRows) {
  TTempDatabase master(
      "CREATE TABLE P (ID VARCHAR(20) NOT NULL, CONSTRAINT PK_P PRIMARY KEY (ID));\n");
  TTempDatabase target(
      "CREATE TABLE P (ID VARCHAR(10) NOT NULL, CONSTRAINT PK_P PRIMARY KEY (ID));\nCREATE TABLE "
      "MINE (PID VARCHAR(10), CONSTRAINT FK_MINE FOREIGN KEY (PID) REFERENCES P (ID) ON DELETE "
      "CASCADE);\nINSERT INTO P VALUES ('a');\nINSERT INTO MINE VALUES ('a');\n");
  TUpdateOutcome first = RunStructureUpdate(master, target);
  EXPECT_TRUE(first.Errors.empty()) << first.LogText();
  EXPECT_EQ(first.WarningCount, 0) << first.LogText();
  EXPECT_TRUE(first.Logged("Constraint do cliente recriada: FK_MINE")) << first.LogText();
  EXPECT_EQ(target.QueryText("SELECT TRIM(RDB$DELETE_RULE) FROM RDB$REF_CONSTRAINTS WHERE "
                             "RDB$CONSTRAINT_NAME = 'FK_MINE'"),
            "CASCADE");
  EXPECT_EQ(target.QueryText("SELECT (SELECT LIST(ID) FROM P) || '|' || (SELECT LIST(PID) FROM "
                             "MINE) FROM RDB$DATABASE"),
            "a|a");
  EXPECT_TRUE(RunStructureUpdate(master, target).UpToDate());
}

}  // namespace
