/*
 * Exercises the updater's catalog lookups through a probe, on one temporary database that serves
 * as both master and target. The catalog has a composite primary key declared out of column order,
 * two unique keys and a composite foreign key. It also has a table created quoted in mixed case, a
 * user table whose name begins with RDB$, a view, and a table of values for scalar reads. The
 * tests cover how names are case-folded, how scalar results are trimmed, the position order of
 * fields and keys, exact column matching for constraints, and errors raised as fb::EFirebirdError.
 */
#include <gtest/gtest.h>

#include "EFirebirdError.h"
#include "TempDatabase.h"
#include "UpdaterProbe.h"

using testsupport::TTempDatabase;

namespace {

// PK_CLIENTE lists LOJA before ID, the reverse of the column order, so key order can be told apart
// from position order. VALS gives one row with a null, a blank and a padded value each, and two
// rows under the key 'two'.
const char* kCatalog = R"SQL(
CREATE TABLE CLIENTE (ID INTEGER NOT NULL, LOJA INTEGER NOT NULL, NOME VARCHAR(40),
  CONSTRAINT PK_CLIENTE PRIMARY KEY (LOJA, ID));
CREATE TABLE PEDIDO (NUM INTEGER NOT NULL, SERIE CHAR(3) NOT NULL, CLI INTEGER, LOJA INTEGER,
  CONSTRAINT UQ_PEDIDO_A UNIQUE (SERIE), CONSTRAINT UQ_PEDIDO_B UNIQUE (NUM, SERIE),
  CONSTRAINT FK_PEDIDO_CLI FOREIGN KEY (LOJA, CLI) REFERENCES CLIENTE (LOJA, ID));
CREATE TABLE "Mixed" ("Col" INTEGER NOT NULL PRIMARY KEY);
CREATE TABLE "RDB$MINE" (A INTEGER);
CREATE VIEW V_CLIENTE AS SELECT ID, NOME FROM CLIENTE;
CREATE TABLE VALS (K VARCHAR(10), V VARCHAR(10));
INSERT INTO VALS VALUES ('null', NULL);
INSERT INTO VALS VALUES ('blank', '   ');
INSERT INTO VALS VALUES ('padded', '  x y  ');
INSERT INTO VALS VALUES ('two', 'first');
INSERT INTO VALS VALUES ('two', 'second');
)SQL";

class CatalogLookups : public ::testing::Test {
 protected:
  // Members are initialized in declaration order, and each one is built from the one before it:
  // the database, then its connection, then the engine on that connection, then the probe over the
  // engine.
  CatalogLookups() : Db(kCatalog), Connection(Db.Connect()), Engine(Connection.get(), Connection.get()), Probe(Engine) {}

  TTempDatabase Db;
  std::unique_ptr<fb::TFbConnection> Connection;
  TDBStructureUpdater Engine;
  TDBStructureUpdaterProbe Probe;
};

// "none" matches no row and gives an empty result, as do null and blanks. "padded" is trimmed at
// both ends to "x y". "two" has two rows and only the first by "order by v" counts. QueryExists is
// true exactly when the scalar is non-empty, and a count comes back as text, here "5" for five
// inserts.
TEST_F(CatalogLookups, QueryScalarReadsTheFirstRowTrimmedWithNullAndBlanksAsEmpty) {
  const char* sql = "select v from vals where k = :k order by v";
  const struct {
    const char* Key;
    const char* Scalar;
  } cases[] = {{"none", ""}, {"null", ""}, {"blank", ""}, {"padded", "x y"}, {"two", "first"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Probe.QueryScalar(Connection.get(), sql, "k", c.Key), c.Scalar) << c.Key;
    EXPECT_EQ(Probe.QueryExists(Connection.get(), sql, "k", c.Key), *c.Scalar != '\0') << c.Key;
  }
  EXPECT_EQ(Probe.QueryScalar(Connection.get(), "select count(*) from vals"), "5");
}

// Lookups upper-case the name they are given, so "cliente" finds CLIENTE. Views count as tables
// and system relations do not. "Mixed" is missed both as written and upper-cased, and a leading
// space is not trimmed away.
TEST_F(CatalogLookups, TablesViewsAndSystemRelations) {
  const struct {
    const char* Name;
    bool Exists;
  } cases[] = {{"CLIENTE", true},  {"cliente", true},    {"V_CLIENTE", true},
               {"RDB$RELATIONS", false}, {"Mixed", false}, {"MIXED", false},
               {"NOPE", false},    {" CLIENTE", false}};
  for (const auto& c : cases)
    EXPECT_EQ(Probe.TableExists(Connection.get(), c.Name), c.Exists) << c.Name;

  EXPECT_TRUE(Probe.FieldExists(Connection.get(), "cliente", "nome"));
  EXPECT_FALSE(Probe.FieldExists(Connection.get(), "CLIENTE", "MISSING"));
  EXPECT_FALSE(Probe.FieldExists(Connection.get(), "Mixed", "Col"));

  // The stale entry is replaced. The list is sorted and leaves out both the view and RDB$MINE.
  TStringList tables{"stale"};
  Probe.LoadMasterTables(tables);
  // A table created quoted in mixed case is listed; only the lookups by name miss it.
  EXPECT_EQ(tables.Items(), (std::vector<std::string>{"CLIENTE", "Mixed", "PEDIDO", "VALS"}));
}

// "pedido" is upper-cased and its fields come in position order. Mixed gives no fields, and the
// earlier contents of the list are cleared rather than kept.
TEST_F(CatalogLookups, FieldAndKeyListsComeInPositionOrder) {
  TStringList fields{"stale"};
  Probe.LoadMasterFields("pedido", fields);
  EXPECT_EQ(fields.Items(), (std::vector<std::string>{"NUM", "SERIE", "CLI", "LOJA"}));
  Probe.LoadMasterFields("Mixed", fields);
  EXPECT_EQ(fields.Count(), 0);

  TStringList keys;
  // LOJA comes before ID because that is the key's own order, not the table's. VALS has no primary
  // key, and the list is cleared.
  Probe.LoadPrimaryKeyFields(Connection.get(), "CLIENTE", keys);
  EXPECT_EQ(keys.Items(), (std::vector<std::string>{"LOJA", "ID"}));
  Probe.LoadPrimaryKeyFields(Connection.get(), "VALS", keys);
  EXPECT_EQ(keys.Count(), 0);
}

// Table and constraint type are compared case-insensitively. The columns must equal the
// constraint's columns exactly and in key order: reversed, partial or empty lists fail. SERIE
// alone and NUM with SERIE each match their own unique key, but NUM alone matches neither. The
// foreign key matches on its own referencing columns.
TEST_F(CatalogLookups, ConstraintOnFieldsMatchesExactColumnsInKeyOrder) {
  const struct {
    const char* Table;
    const char* Type;
    TStringList Fields;
    bool Exists;
  } cases[] = {
      {"CLIENTE", "PRIMARY KEY", {"LOJA", "ID"}, true},
      {"cliente", "primary key", {"LOJA", "ID"}, true},
      {"CLIENTE", "PRIMARY KEY", {"ID", "LOJA"}, false},
      {"CLIENTE", "PRIMARY KEY", {"LOJA"}, false},
      {"CLIENTE", "PRIMARY KEY", {}, false},
      {"PEDIDO", "UNIQUE", {"SERIE"}, true},
      {"PEDIDO", "UNIQUE", {"NUM", "SERIE"}, true},
      {"PEDIDO", "UNIQUE", {"NUM"}, false},
      {"PEDIDO", "FOREIGN KEY", {"LOJA", "CLI"}, true},
      {"PEDIDO", "PRIMARY KEY", {"NUM"}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Probe.ConstraintOnFieldsExists(Connection.get(), c.Table, c.Type, c.Fields), c.Exists)
        << c.Table << " " << c.Type << " " << c.Fields.Text();
}

// Both the single lookup and the list loader pass the database layer's exception on when the
// connection is already closed.
TEST(CatalogLookupErrors, AClosedConnectionRaisesTheLayersError) {
  TTempDatabase db("CREATE TABLE T (A INTEGER);");
  auto connection = db.Connect();
  connection->Close();
  TDBStructureUpdater engine(connection.get(), connection.get());
  TDBStructureUpdaterProbe probe(engine);
  EXPECT_THROW(probe.TableExists(connection.get(), "T"), fb::EFirebirdError);
  TStringList list{"kept"};
  EXPECT_THROW(probe.LoadMasterTables(list), fb::EFirebirdError);
}

// The server reports the missing relation's name upper-cased, and that name must be found in the
// exception's text.
TEST(CatalogLookupErrors, ARejectedQueryRaisesWithTheServersMessage) {
  TTempDatabase db("CREATE TABLE T (A INTEGER);");
  auto connection = db.Connect();
  TDBStructureUpdater engine(connection.get(), connection.get());
  TDBStructureUpdaterProbe probe(engine);
  try {
    probe.QueryScalar(connection.get(), "select a from missing_table");
    FAIL();
  } catch (const fb::EFirebirdError& e) {
    EXPECT_NE(std::string(e.what()).find("MISSING_TABLE"), std::string::npos) << e.what();
  }
  // The failed lookup left no transaction behind: the connection closes cleanly.
  EXPECT_NO_THROW(connection->Close());
}

}  // namespace
