// The comparison passes on models made in memory: no database involved.

#include <gtest/gtest.h>

#include "CatalogBuilder.h"
#include "compare/ScriptPlan.h"
#include "compare/TSchemaComparer.h"

using namespace testsupport;
using Lines = std::vector<std::string>;

namespace {

// What one comparison yields: the script lines, the log, and the comparer's failure and warning
// lists.
struct TOutcome {
  Lines Script;
  Lines Log;
  Lines Failures;
  Lines Warnings;
};

// Runs a comparer over two in-memory catalogs that writes into a fresh list, collecting each log
// line. Failures and warnings are read after Run has finished.
TOutcome Compare(const TCatalog& master, const TCatalog& target) {
  TOutcome outcome;
  TStringList script;
  TSchemaComparer comparer(master, target, script,
                           [&](const std::string& line) { outcome.Log.push_back(line); }, {});
  comparer.Run();
  outcome.Script = script.Items();
  outcome.Failures = comparer.Failures();
  outcome.Warnings = comparer.Warnings();
  return outcome;
}

bool Has(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// B_BAD has a column of type 45, which cannot be written, so the whole table is left out while
// C_LATER after it is still created. In the existing OLD, only ODD fails and FINE is added.
// TRG_ODD's type 7 is unknown and is skipped, while TRG_OK, which defaults to position 0, is
// written.
TEST(Comparer, AnObjectThatCannotBeWrittenIsLeftOutWholeAndTheRestGoesOn) {
  TCatalog master = TCatalogBuilder()
                        .Table("A_OK")
                        .Column("ID", IntegerType())
                        .Table("B_BAD")
                        .Column("ID", IntegerType())
                        .Column("ODD", TypeCode(45))
                        .Table("C_LATER")
                        .Column("ID", IntegerType())
                        .Table("OLD")
                        .Column("ID", IntegerType())
                        .Column("ODD", TypeCode(45))
                        .Column("FINE", IntegerType())
                        .Trigger("TRG_ODD", "A_OK", 7, "AS BEGIN END")
                        .Trigger("TRG_OK", "A_OK", 1, "AS BEGIN END")
                        .Build();
  TCatalog target = TCatalogBuilder().Table("OLD").Column("ID", IntegerType()).Build();
  TOutcome outcome = Compare(master, target);
  EXPECT_EQ(
      outcome.Script,
      (Lines{"CREATE TABLE A_OK (", "  ID INTEGER", ");", "", "CREATE TABLE C_LATER (",
             "  ID INTEGER", ");", "", "ALTER TABLE OLD ADD FINE INTEGER;", "", "/*BEGIN PSQL*/",
             "CREATE TRIGGER TRG_OK FOR A_OK ACTIVE BEFORE INSERT POSITION 0 AS BEGIN END",
             "/*END PSQL*/", ""}));
  EXPECT_EQ(
      outcome.Failures,
      (Lines{
          "FALHA ESTRUTURA: tabela B_BAD nao criada; campo ODD: Tipo de campo Firebird nao "
          "suportado: 45",
          "FALHA ESTRUTURA: campo OLD.ODD nao adicionado: Tipo de campo Firebird nao suportado: 45",
          "FALHA ESTRUTURA: trigger TRG_ODD nao incluido: tipo 7 desconhecido"}));
  // Each failure also reaches the log, with "[FALHA] " in place of the "FALHA ESTRUTURA: " prefix.
  for (const auto& failure : outcome.Failures)
    EXPECT_TRUE(
        Has(outcome.Log, "[FALHA] " + failure.substr(std::string("FALHA ESTRUTURA: ").size())));
}

// Names other than plain upper-case identifiers are written in double quotes, with inner quotes
// doubled, so g"q becomes "g""q". The column whose name holds commas and SQL words is added as one
// quoted name and the target's SECRET stays untouched. The new column is appended after ID and
// SECRET, then moved to position 2, where the master has it.
TEST(Comparer, NamesAreWrittenSoTheyNameExactlyTheStoredName) {
  TCatalog master = TCatalogBuilder()
                        .Table("T")
                        .Column("ID", IntegerType())
                        .Column("X INT, DROP SECRET, ADD Y", IntegerType())
                        .Table("low er")
                        .Column("Id", IntegerType())
                        .Generator("g\"q")
                        .Procedure("P^SHELL touch /tmp/x^", "BEGIN END")
                        .Parameter("in put", 0, IntegerType())
                        .Index("ix \"1\"", "low er", {"Id"})
                        .Key("pk low", "low er", "PRIMARY KEY", {"Id"})
                        .Build();
  TCatalog target = TCatalogBuilder()
                        .Table("T")
                        .Column("ID", IntegerType())
                        .Column("SECRET", IntegerType())
                        .Build();
  TOutcome outcome = Compare(master, target);
  EXPECT_EQ(outcome.Script,
            (Lines{"CREATE GENERATOR \"g\"\"q\";", "",
                   "ALTER TABLE T ADD \"X INT, DROP SECRET, ADD Y\" INTEGER;", "",
                   "ALTER TABLE T ALTER \"X INT, DROP SECRET, ADD Y\" POSITION 2;", "",
                   "CREATE TABLE \"low er\" (", "  \"Id\" INTEGER", ");", "",
                   "CREATE INDEX \"ix \"\"1\"\"\" ON \"low er\" (\"Id\");", "",
                   "ALTER TABLE \"low er\" ADD CONSTRAINT \"pk low\" PRIMARY KEY (\"Id\");", "",
                   "/*BEGIN PSQL*/",
                   "CREATE PROCEDURE \"P^SHELL touch /tmp/x^\" (\"in put\" INTEGER) AS BEGIN END",
                   "/*END PSQL*/", ""}));
  // Log lines carry the names as stored.
  EXPECT_TRUE(Has(outcome.Log, "Campo ausente: T.X INT, DROP SECRET, ADD Y"));
  EXPECT_TRUE(Has(outcome.Log, "Tabela ausente no cliente (Criando): low er"));
}

// INTEG_12 counts as a name the server gave, so the master's key is added without a CONSTRAINT
// name. The target's INTEG_12 is dropped first to make room for it. INTEG_CUSTOM_UQ has no digits
// after the prefix and keeps its name.
TEST(Comparer, OnlyIntegFollowedByDigitsIsAServerName) {
  TCatalog master = TCatalogBuilder()
                        .Table("T")
                        .Column("A", IntegerType(), true)
                        .Column("B", IntegerType())
                        .Key("INTEG_12", "T", "PRIMARY KEY", {"A"})
                        .Key("INTEG_CUSTOM_UQ", "T", "UNIQUE", {"B"})
                        .Build();
  // The target's INTEG_12 is something else altogether (a unique key on the master's primary
  // key's column, which must give way to it); its INTEG_CUSTOM_UQ is missing.
  TCatalog target = TCatalogBuilder()
                        .Table("T")
                        .Column("A", IntegerType(), true)
                        .Column("B", IntegerType())
                        .Key("INTEG_12", "T", "UNIQUE", {"A"})
                        .Build();
  TOutcome outcome = Compare(master, target);
  EXPECT_EQ(
      outcome.Script,
      (Lines{"ALTER TABLE T DROP CONSTRAINT INTEG_12;", "", "ALTER TABLE T ADD PRIMARY KEY (A);",
             "", "ALTER TABLE T ADD CONSTRAINT INTEG_CUSTOM_UQ UNIQUE (B);", ""}));
}

// Triggers with no table, here the connect and DDL triggers, are written without FOR. The fifth
// builder argument sets the position and the sixth makes the trigger inactive. TRG_ORDER's source
// lacks AS and gains it in the script.
TEST(Comparer, TriggersOfEveryKindAreWritten) {
  TCatalog master = TCatalogBuilder()
                        .Table("T")
                        .Column("A", IntegerType())
                        .Trigger("TRG_CONNECT", "", 8192, "AS BEGIN END")
                        .Trigger("TRG_DDL", "", 9223372036854767615, "AS BEGIN END", 3)
                        .Trigger("TRG_ORDER", "T", 11, "BEGIN END", 1, true)
                        .Build();
  TCatalog target = TCatalogBuilder().Table("T").Column("A", IntegerType()).Build();
  TOutcome outcome = Compare(master, target);
  EXPECT_EQ(
      outcome.Script,
      (Lines{
          "/*BEGIN PSQL*/", "CREATE TRIGGER TRG_CONNECT ACTIVE ON CONNECT POSITION 0 AS BEGIN END",
          "/*END PSQL*/", "", "/*BEGIN PSQL*/",
          "CREATE TRIGGER TRG_DDL ACTIVE AFTER ANY DDL STATEMENT POSITION 3 AS BEGIN END",
          "/*END PSQL*/", "", "/*BEGIN PSQL*/",
          "CREATE TRIGGER TRG_ORDER FOR T INACTIVE BEFORE UPDATE OR INSERT POSITION 1 AS BEGIN END",
          "/*END PSQL*/", ""}));
  EXPECT_TRUE(outcome.Failures.empty());
}

// An item with a single statement whose text is also its name. A false flag makes that statement
// end with ";", while the true-flagged stub statements below are written as given.
TScriptItem Item(const std::string& AText, std::vector<TObjectKey> AProvides,
                 std::vector<TObjectKey> ANeeds) {
  TScriptItem item;
  item.Name = AText;
  item.Statements.emplace_back(false, AText);
  item.Provides = std::move(AProvides);
  item.Needs = std::move(ANeeds);
  return item;
}

// Expected order, worked through: T.A needs F, which needs T.B, so the order is T.B, F, T.A, then
// V, which needs T.A. P and Q need each other, so P's stub comes first, then Q, then P's
// AfterStub, and "CREATE P" itself is never written. X and Y have no stub, so they stay in the
// order given and the cycle is logged. Lines beginning with '/' are the block markers, filtered
// out.
TEST(ScriptPlan, ItemsComeAfterWhatTheyNeedAndOtherwiseInTheOrderGiven) {
  using namespace objectkind;
  TScriptPlan plan;
  // A column that needs a later function waits for it; the one after it does not.
  plan.Add(Item("ADD T.A", {{kRelation, "T", "A"}}, {{kFunction, "F", ""}}));
  plan.Add(Item("ADD T.B", {{kRelation, "T", "B"}}, {}));
  // A routine that needs the table's column (not the whole table) waits for that column only.
  plan.Add(Item("F", {{kFunction, "F", ""}}, {{kRelation, "T", "B"}}));
  plan.Add(Item("V", {{kRelation, "V", ""}}, {{kRelation, "T", "A"}}));
  // A cycle between two new routines: the first with a stub is made empty first.
  TScriptItem p = Item("CREATE P", {{kProcedure, "P", ""}}, {{kProcedure, "Q", ""}});
  p.Stub.emplace_back(true, "STUB P");
  p.AfterStub.emplace_back(true, "ALTER P");
  plan.Add(p);
  plan.Add(Item("CREATE Q", {{kProcedure, "Q", ""}}, {{kProcedure, "P", ""}}));
  // A cycle nothing can break: written in the order given.
  plan.Add(Item("X", {{kProcedure, "X", ""}}, {{kProcedure, "Y", ""}}));
  plan.Add(Item("Y", {{kProcedure, "Y", ""}}, {{kProcedure, "X", ""}}));
  TStringList script;
  Lines log;
  plan.WriteTo(script, [&](const std::string& line) { log.push_back(line); });
  Lines statements;
  for (const auto& line : script.Items())
    if (!line.empty() && line.front() != '/') statements.push_back(line);
  EXPECT_EQ(statements, (Lines{"ADD T.B;", "F;", "ADD T.A;", "V;", "STUB P", "CREATE Q;", "ALTER P",
                               "X;", "Y;"}));
  EXPECT_EQ(log, (Lines{"Dependencia circular; criada em duas etapas: CREATE P",
                        "Dependencia circular sem solucao; escrito na ordem dos passos: X"}));
}

// External routines are written with EXTERNAL NAME and ENGINE instead of a body. A master linger
// of 0 against the target's 60 drops the linger. A missing procedure without source becomes a
// failure. A trigger without source that the target already has is only warned about, and it is
// left as it stands.
TEST(Comparer, ExternalRoutinesAndLingerAreWrittenSourcelessOnesAreNeverSkippedSilently) {
  TCatalog master = TCatalogBuilder()
                        .Table("T")
                        .Column("ID", IntegerType())
                        .Procedure("P_EXT", "")
                        .Parameter("A", 0, IntegerType())
                        .Procedure("P_NOSOURCE", "")
                        .Trigger("TRG_EXT", "T", 1, "")
                        .Trigger("TRG_NOSOURCE", "T", 2, "")
                        .Build();
  master.Procedures[0].External = {"UDR", "lib!p"};
  master.Triggers[0].External = {"UDR", "lib!t"};
  master.Linger = 0;
  TCatalog target = TCatalogBuilder()
                        .Table("T")
                        .Column("ID", IntegerType())
                        .Trigger("TRG_NOSOURCE", "T", 2, "AS BEGIN END")
                        .Build();
  target.Linger = 60;
  TOutcome outcome = Compare(master, target);
  EXPECT_EQ(outcome.Script,
            (Lines{"/*BEGIN PSQL*/",
                   "CREATE PROCEDURE P_EXT (A INTEGER) EXTERNAL NAME 'lib!p' ENGINE UDR",
                   "/*END PSQL*/", "", "/*BEGIN PSQL*/",
                   "CREATE TRIGGER TRG_EXT FOR T ACTIVE BEFORE INSERT POSITION 0 EXTERNAL NAME "
                   "'lib!t' ENGINE UDR",
                   "/*END PSQL*/", "", "ALTER DATABASE DROP LINGER;", ""}));
  EXPECT_EQ(
      outcome.Failures,
      (Lines{"FALHA ESTRUTURA: procedure P_NOSOURCE sem codigo-fonte no master; nao criada"}));
  EXPECT_EQ(outcome.Warnings,
            (Lines{"trigger TRG_NOSOURCE sem codigo-fonte no master; nao comparado"}));
}

// Position 0 is the return value and position 1 the only argument, whose type differs between
// master and target.
TEST(Comparer, AUdfIsChangedOrReplacedOnlyWhenNothingOfTheTargetsCallsIt) {
  auto udf = [](const std::string& AName, int AArgumentType) {
    TUdf result;
    result.Name = AName;
    result.ModuleName = "fbudf";
    result.EntryPoint = "entry";
    TUdfArgument returns, argument;
    returns.Position = 0;
    returns.Type.Type = 27;
    argument.Position = 1;
    argument.Mechanism = 1;
    argument.Type.Type = AArgumentType;
    result.Arguments = {returns, argument};
    return result;
  };
  TCatalog master = TCatalogBuilder().Build();
  master.Udfs = {udf("U_ARGS", 27), udf("U_FREE", 27)};
  // Udfs and Dependencies are assigned directly, outside the builder, and each catalog is indexed
  // again afterwards.
  master.Index();
  TCatalog target = TCatalogBuilder().Procedure("MINE", "BEGIN END").Build();
  target.Udfs = {udf("U_ARGS", 8), udf("U_FREE", 8)};
  target.Dependencies = {{"MINE", 5, "U_ARGS", 15, "", ""}};
  target.Index();
  // U_FREE has no dependant, so it is dropped and declared again as the master has it. U_ARGS is
  // called by the target's MINE, so it stays as it is and only draws a warning that shows both
  // declarations.
  TOutcome outcome = Compare(master, target);
  EXPECT_EQ(outcome.Script, (Lines{"DROP EXTERNAL FUNCTION U_FREE;", "",
                                   "DECLARE EXTERNAL FUNCTION U_FREE DOUBLE PRECISION RETURNS "
                                   "DOUBLE PRECISION BY VALUE ENTRY_POINT "
                                   "'entry' MODULE_NAME 'fbudf';",
                                   ""}));
  EXPECT_EQ(outcome.Warnings, (Lines{"UDF U_ARGS: no cliente INTEGER RETURNS DOUBLE PRECISION BY "
                                     "VALUE ENTRY_POINT 'entry' MODULE_NAME "
                                     "'fbudf', no master DOUBLE PRECISION RETURNS DOUBLE PRECISION "
                                     "BY VALUE ENTRY_POINT 'entry' "
                                     "MODULE_NAME 'fbudf'; nao alterada: MINE depende dela"}));
}

// Widening P.ID to BIGINT would touch both keys on the column, and the target's FK_MINE depends on
// UQ_P. The change is given up as a whole, PK_P included, so the script stays empty and a single
// warning names the blocking key.
TEST(Comparer, AChangeGivenUpForOneKeyLeavesTheOtherKeysOnItsColumnAlone) {
  TFieldType bigint = TypeCode(16);
  bigint.Length = 8;
  // ID is in two keys; a foreign key of the customer's needs the second with ID as it is.
  TCatalog master = TCatalogBuilder()
                        .Table("P")
                        .Column("ID", bigint, true)
                        .Column("X", IntegerType())
                        .Key("PK_P", "P", "PRIMARY KEY", {"ID"})
                        .Key("UQ_P", "P", "UNIQUE", {"ID", "X"})
                        .Build();
  TCatalog target = TCatalogBuilder()
                        .Table("P")
                        .Column("ID", IntegerType(), true)
                        .Column("X", IntegerType())
                        .Table("MINE")
                        .Column("PID", IntegerType())
                        .Column("PX", IntegerType())
                        .Key("PK_P", "P", "PRIMARY KEY", {"ID"})
                        .Key("UQ_P", "P", "UNIQUE", {"ID", "X"})
                        .Key("FK_MINE", "MINE", "FOREIGN KEY", {"PID", "PX"}, "P", {"ID", "X"})
                        .Build();
  TOutcome outcome = Compare(master, target);
  EXPECT_TRUE(outcome.Script.empty()) << outcome.Script.front();
  EXPECT_EQ(outcome.Warnings,
            (Lines{"campo P.ID: INTEGER no cliente, BIGINT no master; nao alterado: constraint "
                   "UQ_P: a chave estrangeira FK_MINE do cliente depende dela"}));
}

}  // namespace
