/*
 * Checks three parts of the comparison at their edges: FieldTypeToSQL turning catalog type numbers
 * into column type text, TriggerEventText turning a trigger's stored code into its event clause,
 * and TDBStructureUpdater::BuildScript on database pairs where nothing, or less than it may seem,
 * should be written. The first two are plain tables of input and expected text. The last two build
 * a master and a target from DDL, connect both, and compare the script produced and, in one, every
 * log line in the order the passes write them.
 */
#include <gtest/gtest.h>

#include "EUpdaterError.h"
#include "Fixtures.h"
#include "TempDatabase.h"
#include "UDBStructureUpdater.h"
#include "compare/TriggerText.h"
#include "compare/TypeRendering.h"

using namespace testsupport;

namespace {

// From the rows below, subtype 1 gives NUMERIC and 2 gives DECIMAL, with minus the scale as the
// digits after the point, while subtype 0 or a scale of 0 gives the plain integer type. A
// precision of 0 falls back to a width by length: {7, 1, -1, 2, 0} prints NUMERIC(4,1), as lengths
// 4 and 8 print 9 and 18. For BLOB, only subtype 1 adds SUB_TYPE TEXT.
TEST(TypeRendering, TypeCodesRenderAsTheCatalogDescribesThem) {
  const struct {
    // The five inputs in the order FieldTypeToSQL takes them; Length is also the width the CHAR
    // and VARCHAR rows print.
    int Type, SubType, Scale, Length, Precision;
    const char* Text;
  } cases[] = {
      {7, 0, 0, 2, 0, "SMALLINT"},        {7, 1, -2, 2, 4, "NUMERIC(4,2)"},
      {7, 1, -1, 2, 0, "NUMERIC(4,1)"},   {8, 2, -2, 4, 9, "DECIMAL(9,2)"},
      {8, 1, -2, 4, 0, "NUMERIC(9,2)"},   {8, 1, 0, 4, 9, "INTEGER"},
      {8, 0, -2, 4, 9, "INTEGER"},        {16, 1, -4, 8, 18, "NUMERIC(18,4)"},
      {16, 2, -3, 8, 0, "DECIMAL(18,3)"}, {16, 2, 0, 8, 18, "BIGINT"},
      {10, 0, 0, 4, 0, "FLOAT"},          {27, 0, -2, 8, 0, "DOUBLE PRECISION"},
      {12, 0, 0, 4, 0, "DATE"},           {13, 0, 0, 4, 0, "TIME"},
      {35, 0, 0, 8, 0, "TIMESTAMP"},      {14, 0, 0, 40, 0, "CHAR(40)"},
      {37, 0, 0, 40, 0, "VARCHAR(40)"},   {261, 1, 0, 8, 0, "BLOB SUB_TYPE TEXT"},
      {261, 0, 0, 8, 0, "BLOB"},          {261, -5, 0, 8, 0, "BLOB"},
      {261, 7, 0, 8, 0, "BLOB"},          {23, 0, 0, 1, 0, "BOOLEAN"},
  };
  // The failure message names type, subtype and scale, so a broken row is found without counting
  // entries.
  for (const auto& c : cases)
    EXPECT_EQ(FieldTypeToSQL(c.Type, c.SubType, c.Scale, c.Length, c.Precision), c.Text)
        << c.Type << "/" << c.SubType << "/" << c.Scale;
  // Codes with no mapping must throw rather than render: each one is called and must end in the
  // catch.
  for (int code : {0, 9, 11, 45}) {
    try {
      FieldTypeToSQL(code, 0, 0, 0, 0);
      // Reached only when the call returned text for an unsupported code.
      ADD_FAILURE() << code;
    } catch (const EUpdaterError& e) {
      // The message ends with the code itself, so a log shows which catalog value was met.
      EXPECT_EQ(std::string(e.what()),
                "Tipo de campo Firebird nao suportado: " + std::to_string(code));
    }
  }
}

// Unlike FieldTypeToSQL, an unknown code is no error here: the expected text is empty, for zero,
// negative, unlisted and combined codes alike. The action order in the text follows the code, so
// 17 and 11 both name INSERT and UPDATE before, in opposite order.
TEST(TriggerText, EventTextsOfKnownAndUnknownCodes) {
  const struct {
    std::int64_t Code;
    const char* Event;
  } cases[] = {{1, "BEFORE INSERT"},
               {6, "AFTER DELETE"},
               {17, "BEFORE INSERT OR UPDATE"},
               {28, "AFTER UPDATE OR DELETE"},
               {113, "BEFORE INSERT OR UPDATE OR DELETE"},
               {114, "AFTER INSERT OR UPDATE OR DELETE"},
               // Actions in any order, as the trigger was declared.
               {11, "BEFORE UPDATE OR INSERT"},
               {14, "AFTER DELETE OR INSERT"},
               {77, "BEFORE DELETE OR INSERT OR UPDATE"},
               {108, "AFTER UPDATE OR INSERT OR DELETE"},
               // Database and DDL triggers, with codes as the server stores them.
               {8192, "ON CONNECT"},
               {8193, "ON DISCONNECT"},
               {8194, "ON TRANSACTION START"},
               {8195, "ON TRANSACTION COMMIT"},
               {8196, "ON TRANSACTION ROLLBACK"},
               {16386, "BEFORE CREATE TABLE"},
               {81920, "BEFORE CREATE EXCEPTION"},
               {2113538, "BEFORE CREATE TABLE OR DROP VIEW"},
               {140737488371712, "BEFORE DROP MAPPING"},
               {9223372036854767615, "AFTER ANY DDL STATEMENT"},
               // Codes no trigger has.
               {0, ""},
               {7, ""},
               {19, ""},
               {112, ""},
               {115, ""},
               {8197, ""},
               {-1, ""},
               {16384 | 8192, ""}};
  // Each code is printed on failure, since several expected texts are the same empty string and
  // would not tell rows apart.
  for (const auto& c : cases) EXPECT_EQ(TriggerEventText(c.Code), c.Event) << c.Code;
}

// The target has more than the master in every kind of object, plus an extra column on a shared
// table, and the master's only extra is a generator with the RDB$ prefix. The column EXTRA gets no
// log line at all, while the target-only table, generator, view, index and trigger are each logged
// in their own pass.
TEST(BuildScriptEdges, ObjectsOnlyInTheTargetAndSystemNamesWriteNothing) {
  TTempDatabase master(
      "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n"
      "CREATE GENERATOR \"RDB$OWN\";\n");
  TTempDatabase target(
      "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, EXTRA INTEGER);\n"
      "CREATE TABLE ONLY_HERE (A INTEGER);\n"
      "CREATE GENERATOR G_HERE;\n"
      "CREATE INDEX I_HERE ON ONLY_HERE (A);\n"
      "CREATE VIEW V_HERE AS SELECT A FROM ONLY_HERE;\n"
      "SET TERM ^ ;\n"
      "CREATE TRIGGER TRG_HERE FOR ONLY_HERE BEFORE INSERT AS BEGIN END^\n"
      "SET TERM ; ^\n");
  // The connections are owned here and handed to the engine as raw pointers, so they are declared
  // first and outlive it.
  auto m = master.Connect();
  auto t = target.Connect();
  TDBStructureUpdater engine(m.get(), t.get());
  std::vector<std::string> log;
  // Collects every log line so the whole sequence, pass headers included, is compared at once.
  engine.SetOnLog([&](const std::string& line) { log.push_back(line); });
  TStringList script;
  // An empty script means neither a CREATE for the RDB$ generator nor any DROP for the target's
  // own objects was written.
  engine.BuildScript(&script);
  EXPECT_EQ(script.Count(), 0);
  // Objects only the target has are listed, never dropped.
  EXPECT_EQ(log, (std::vector<std::string>{"Comparando collations...",
                                           "Comparando roles...",
                                           "Comparando dominios...",
                                           "Comparando excecoes...",
                                           "Comparando generators/sequences...",
                                           "Somente no cliente: generator G_HERE",
                                           "Comparando UDFs...",
                                           "Comparando tabelas e campos...",
                                           "Somente no cliente: tabela ONLY_HERE",
                                           "Comparando views...",
                                           "Somente no cliente: view V_HERE",
                                           "Comparando procedures...",
                                           "Comparando funcoes...",
                                           "Comparando packages...",
                                           "Comparando indices...",
                                           "Somente no cliente: indice I_HERE",
                                           "Comparando constraints PK/UK/FK...",
                                           "Comparando constraints CHECK...",
                                           "Comparando triggers...",
                                           "Somente no cliente: trigger TRG_HERE",
                                           "Comparando comentarios...",
                                           "Comparando permissoes...",
                                           "Comparando banco de dados...",
                                           "Nenhuma diferença estrutural encontrada."}));
}

// Quoted lower-case names are different identifiers from the master's upper-case ones, so CIDADE
// and GEN_X count as absent and both are created, generator first, each statement followed by an
// empty line.
TEST(BuildScriptEdges, TargetObjectsStoredUnderQuotedLowerCaseNamesAreNotFound) {
  TTempDatabase master("CREATE TABLE CIDADE (ID INTEGER);\nCREATE GENERATOR GEN_X;\n");
  TTempDatabase target("CREATE TABLE \"cidade\" (\"id\" INTEGER);\nCREATE GENERATOR \"gen_x\";\n");
  auto m = master.Connect();
  auto t = target.Connect();
  TDBStructureUpdater engine(m.get(), t.get());
  TStringList script;
  engine.BuildScript(&script);
  EXPECT_EQ(script.Items(),
            (std::vector<std::string>{"CREATE GENERATOR GEN_X;", "", "CREATE TABLE CIDADE (",
                                      "  ID INTEGER", ");", ""}));
}

}  // namespace
