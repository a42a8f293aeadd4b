// The comparison passes on models made in memory: no database involved.

#include <gtest/gtest.h>

#include "CatalogBuilder.h"
#include "compare/TSchemaComparer.h"

using namespace testsupport;
using Lines = std::vector<std::string>;

namespace {

struct TOutcome {
  Lines Script;
  Lines Log;
  Lines Failures;
};

TOutcome Compare(const TCatalog& master, const TCatalog& target) {
  TOutcome outcome;
  TStringList script;
  TSchemaComparer comparer(master, target, script,
                           [&](const std::string& line) { outcome.Log.push_back(line); }, {});
  comparer.Run();
  outcome.Script = script.Items();
  outcome.Failures = comparer.Failures();
  return outcome;
}

bool Has(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(Comparer, AnObjectThatCannotBeWrittenIsLeftOutWholeAndTheRestGoesOn) {
  TCatalog master = TCatalogBuilder()
                        .Table("A_OK").Column("ID", IntegerType())
                        .Table("B_BAD").Column("ID", IntegerType()).Column("ODD", TypeCode(45))
                        .Table("C_LATER").Column("ID", IntegerType())
                        .Table("OLD").Column("ID", IntegerType()).Column("ODD", TypeCode(45))
                        .Column("FINE", IntegerType())
                        .Trigger("TRG_ODD", "A_OK", 7, "AS BEGIN END")
                        .Trigger("TRG_OK", "A_OK", 1, "AS BEGIN END")
                        .Build();
  TCatalog target = TCatalogBuilder().Table("OLD").Column("ID", IntegerType()).Build();
  TOutcome outcome = Compare(master, target);
  EXPECT_EQ(outcome.Script,
            (Lines{"CREATE TABLE A_OK (", "  ID INTEGER", ");", "", "CREATE TABLE C_LATER (",
                   "  ID INTEGER", ");", "", "ALTER TABLE OLD ADD FINE INTEGER;", "",
                   "/*BEGIN PSQL*/", "CREATE TRIGGER TRG_OK FOR A_OK ACTIVE BEFORE INSERT POSITION 0 AS BEGIN END",
                   "/*END PSQL*/", ""}));
  EXPECT_EQ(outcome.Failures,
            (Lines{"FALHA ESTRUTURA: tabela B_BAD nao criada; campo ODD: Tipo de campo Firebird nao suportado: 45",
                   "FALHA ESTRUTURA: campo OLD.ODD nao adicionado: Tipo de campo Firebird nao suportado: 45",
                   "FALHA ESTRUTURA: trigger TRG_ODD nao incluido: tipo 7 desconhecido"}));
  for (const auto& failure : outcome.Failures)
    EXPECT_TRUE(Has(outcome.Log, "[FALHA] " + failure.substr(std::string("FALHA ESTRUTURA: ").size())));
}

TEST(Comparer, NamesAreWrittenSoTheyNameExactlyTheStoredName) {
  TCatalog master = TCatalogBuilder()
                        .Table("T").Column("ID", IntegerType()).Column("X INT, DROP SECRET, ADD Y", IntegerType())
                        .Table("low er").Column("Id", IntegerType())
                        .Generator("g\"q")
                        .Procedure("P^SHELL touch /tmp/x^", "BEGIN END")
                        .Parameter("in put", 0, IntegerType())
                        .Index("ix \"1\"", "low er", {"Id"})
                        .Key("pk low", "low er", "PRIMARY KEY", {"Id"})
                        .Build();
  TCatalog target = TCatalogBuilder().Table("T").Column("ID", IntegerType()).Column("SECRET", IntegerType()).Build();
  TOutcome outcome = Compare(master, target);
  EXPECT_EQ(outcome.Script,
            (Lines{"CREATE GENERATOR \"g\"\"q\";", "",
                   "ALTER TABLE T ADD \"X INT, DROP SECRET, ADD Y\" INTEGER;", "",
                   "ALTER TABLE T ALTER \"X INT, DROP SECRET, ADD Y\" POSITION 2;", "",
                   "CREATE TABLE \"low er\" (", "  \"Id\" INTEGER", ");", "",
                   "CREATE INDEX \"ix \"\"1\"\"\" ON \"low er\" (\"Id\");", "",
                   "ALTER TABLE \"low er\" ADD CONSTRAINT \"pk low\" PRIMARY KEY (\"Id\");", "",
                   "/*BEGIN PSQL*/", "CREATE PROCEDURE \"P^SHELL touch /tmp/x^\" (\"in put\" INTEGER) AS BEGIN END",
                   "/*END PSQL*/", ""}));
  // Log lines carry the names as stored.
  EXPECT_TRUE(Has(outcome.Log, "Campo ausente: T.X INT, DROP SECRET, ADD Y"));
  EXPECT_TRUE(Has(outcome.Log, "Tabela ausente no cliente (Criando): low er"));
}

TEST(Comparer, OnlyIntegFollowedByDigitsIsAServerName) {
  TCatalog master = TCatalogBuilder()
                        .Table("T").Column("A", IntegerType(), true).Column("B", IntegerType())
                        .Key("INTEG_12", "T", "PRIMARY KEY", {"A"})
                        .Key("INTEG_CUSTOM_UQ", "T", "UNIQUE", {"B"})
                        .Build();
  // The target's INTEG_12 is something else altogether (a unique key on the master's primary
  // key's column, which must give way to it); its INTEG_CUSTOM_UQ is missing.
  TCatalog target = TCatalogBuilder()
                        .Table("T").Column("A", IntegerType(), true).Column("B", IntegerType())
                        .Key("INTEG_12", "T", "UNIQUE", {"A"})
                        .Build();
  TOutcome outcome = Compare(master, target);
  EXPECT_EQ(outcome.Script, (Lines{"ALTER TABLE T DROP CONSTRAINT INTEG_12;", "", "ALTER TABLE T ADD PRIMARY KEY (A);", "",
                                   "ALTER TABLE T ADD CONSTRAINT INTEG_CUSTOM_UQ UNIQUE (B);", ""}));
}

TEST(Comparer, TriggersOfEveryKindAreWritten) {
  TCatalog master = TCatalogBuilder()
                        .Table("T").Column("A", IntegerType())
                        .Trigger("TRG_CONNECT", "", 8192, "AS BEGIN END")
                        .Trigger("TRG_DDL", "", 9223372036854767615, "AS BEGIN END", 3)
                        .Trigger("TRG_ORDER", "T", 11, "BEGIN END", 1, true)
                        .Build();
  TCatalog target = TCatalogBuilder().Table("T").Column("A", IntegerType()).Build();
  TOutcome outcome = Compare(master, target);
  EXPECT_EQ(outcome.Script,
            (Lines{"/*BEGIN PSQL*/", "CREATE TRIGGER TRG_CONNECT ACTIVE ON CONNECT POSITION 0 AS BEGIN END",
                   "/*END PSQL*/", "", "/*BEGIN PSQL*/",
                   "CREATE TRIGGER TRG_DDL ACTIVE AFTER ANY DDL STATEMENT POSITION 3 AS BEGIN END",
                   "/*END PSQL*/", "", "/*BEGIN PSQL*/",
                   "CREATE TRIGGER TRG_ORDER FOR T INACTIVE BEFORE UPDATE OR INSERT POSITION 1 AS BEGIN END",
                   "/*END PSQL*/", ""}));
  EXPECT_TRUE(outcome.Failures.empty());
}

}  // namespace
