#include <gtest/gtest.h>

#include "TempDatabase.h"
#include "catalog/TCatalogReader.h"
#include "fleet/MasterIdentity.h"
#include "sync/TReferenceData.h"

using namespace testsupport;

namespace {

// The identity of a master as a fleet run reads it: with the reference rows of REF, or
// without any rows.
std::string Identity(const TTempDatabase& AMaster, bool AWithRows) {
  auto connection = AMaster.Connect();
  TCatalog catalog = ReadCatalog(*connection);
  TStringList tables;
  std::shared_ptr<const TReferenceData> data;
  TTempFolder spool;
  if (AWithRows) {
    tables.Add("REF");
    data = TReferenceData::Read(*connection, catalog, tables, spool.Path());
  }
  return MasterIdentity(catalog, data.get(), tables);
}

TEST(MasterIdentity, ChangesWithWhatAnUpdateWouldCarryAndOnlyWithIt) {
  TTempDatabase master(
      "CREATE TABLE REF (ID INTEGER NOT NULL PRIMARY KEY, D VARCHAR(10));\nINSERT INTO REF VALUES "
      "(1, 'um');\n");
  const std::string structure = Identity(master, false);
  const std::string withRows = Identity(master, true);
  EXPECT_EQ(structure.size(), 64u);
  EXPECT_EQ(Identity(master, false), structure) << "the same master reads the same";
  EXPECT_EQ(Identity(master, true), withRows);
  EXPECT_NE(withRows, structure);

  master.Run("UPDATE REF SET D = 'uno' WHERE ID = 1;");
  EXPECT_EQ(Identity(master, false), structure) << "rows are no part of the structure";
  EXPECT_NE(Identity(master, true), withRows);

  master.Run("ALTER TABLE REF ADD E INTEGER;");
  EXPECT_NE(Identity(master, false), structure);
}

// Changes to a master that an update carries to a target, made one after the other on one
// master: each must give another identity, or `fleet --resume` would skip the targets that
// still lack it. (An external procedure or function is checked by the server for a module
// that loads, which the test machine lacks; an external trigger is not, and stands for them.)
struct TMasterChange {
  const char* What;
  const char* Sql;
};

const TMasterChange kChanges[] = {
    {"a column", "CREATE TABLE T (A INTEGER);"},
    {"a linger", "ALTER DATABASE SET LINGER TO 30;"},
    {"a role", "CREATE ROLE R_VENDAS;"},
    {"a role's description", "COMMENT ON ROLE R_VENDAS IS 'vendas';"},
    {"a role membership", "GRANT R_VENDAS TO JOE;"},
    {"a UDF",
     "DECLARE EXTERNAL FUNCTION ADDDAY TIMESTAMP, INTEGER RETURNS PARAMETER 1 "
     "ENTRY_POINT 'addDay' MODULE_NAME 'fbudf';"},
    {"a UDF's entry point", "ALTER EXTERNAL FUNCTION ADDDAY ENTRY_POINT 'addDay2';"},
    {"a UDF's module", "ALTER EXTERNAL FUNCTION ADDDAY MODULE_NAME 'fbudf2';"},
    {"a UDF's description", "COMMENT ON EXTERNAL FUNCTION ADDDAY IS 'soma dias';"},
    {"a UDF's argument passing",
     "DROP EXTERNAL FUNCTION ADDDAY;\nDECLARE EXTERNAL FUNCTION ADDDAY TIMESTAMP, INTEGER "
     "RETURNS PARAMETER 1 ENTRY_POINT 'addDay2' MODULE_NAME 'fbudf2';\n"
     "COMMENT ON EXTERNAL FUNCTION ADDDAY IS 'soma dias';\n"
     "DROP EXTERNAL FUNCTION ADDDAY;\nDECLARE EXTERNAL FUNCTION ADDDAY TIMESTAMP BY DESCRIPTOR, "
     "INTEGER RETURNS PARAMETER 1 ENTRY_POINT 'addDay2' MODULE_NAME 'fbudf2';\n"
     "COMMENT ON EXTERNAL FUNCTION ADDDAY IS 'soma dias';"},
    {"a package",
     "SET TERM ^ ;\nCREATE PACKAGE PK AS BEGIN FUNCTION G (B INTEGER) RETURNS INTEGER; END^\n"
     "CREATE PACKAGE BODY PK AS BEGIN FUNCTION G (B INTEGER) RETURNS INTEGER AS BEGIN RETURN B; "
     "END END^\nSET TERM ; ^"},
    {"a packaged routine's description", "COMMENT ON FUNCTION PK.G IS 'do pacote';"},
    {"a packaged routine's argument description",
     "COMMENT ON FUNCTION PARAMETER PK.G.B IS 'argumento';"},
    {"a user collation", "CREATE COLLATION WIN_CI FOR WIN1252 FROM PXW_INTL CASE INSENSITIVE;"},
    {"a user collation's description", "COMMENT ON COLLATION WIN_CI IS 'sem caixa';"},
    {"a user collation's attributes",
     "DROP COLLATION WIN_CI;\nCREATE COLLATION WIN_CI FOR WIN1252 FROM PXW_INTL ACCENT "
     "INSENSITIVE;\nCOMMENT ON COLLATION WIN_CI IS 'sem caixa';"},
    {"a user collation's base",
     "DROP COLLATION WIN_CI;\nCREATE COLLATION WIN_CI FOR WIN1252 FROM PXW_SWEDFIN ACCENT "
     "INSENSITIVE;\nCOMMENT ON COLLATION WIN_CI IS 'sem caixa';"},
    {"a user collation with attributes of its own",
     "CREATE COLLATION U_NUM FOR UTF8 FROM UNICODE 'NUMERIC-SORT=1';"},
    {"a user collation's own attributes",
     "DROP COLLATION U_NUM;\nCREATE COLLATION U_NUM FOR UTF8 FROM UNICODE 'NUMERIC-SORT=0';"},
    {"an external trigger",
     "SET TERM ^ ;\nCREATE TRIGGER TRG_EXT FOR T BEFORE INSERT EXTERNAL NAME 'lib!entry' "
     "ENGINE UDR^\nSET TERM ; ^"},
    {"an external trigger's entry point",
     "SET TERM ^ ;\nCREATE OR ALTER TRIGGER TRG_EXT FOR T BEFORE INSERT EXTERNAL NAME "
     "'lib!other' ENGINE UDR^\nSET TERM ; ^"},
    {"a check", "ALTER TABLE T ADD CONSTRAINT CK CHECK (A > 0);"},
};

TEST(MasterIdentity, ChangesWithEveryKindOfObjectAnUpdateCarries) {
  TTempDatabase master("");
  std::string before = Identity(master, false);
  for (const TMasterChange& change : kChanges) {
    SCOPED_TRACE(change.What);
    master.Run(change.Sql);
    const std::string after = Identity(master, false);
    EXPECT_NE(after, before);
    before = after;
  }
}

}  // namespace
