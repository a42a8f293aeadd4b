#include <gtest/gtest.h>

#include "TempDatabase.h"
#include "catalog/TCatalogReader.h"
#include "service/MasterIdentity.h"
#include "sync/TTableRows.h"

using namespace testsupport;

namespace {

// The identity of a master as a fleet run reads it: with the reference rows of REF, or
// without any rows.
std::string Identity(const TTempDatabase& AMaster, bool AWithRows) {
  auto connection = AMaster.Connect();
  TCatalog catalog = ReadCatalog(*connection);
  TStringList tables;
  std::shared_ptr<const TReferenceData> data;
  if (AWithRows) {
    tables.Add("REF");
    data = TReferenceData::Read(*connection, catalog, tables);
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

}  // namespace
