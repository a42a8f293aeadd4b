/*
 * Tests the Firebird client layer against temporary databases: opening and naming connections,
 * transactions with explicit parameters, and statements that bind named parameters and read
 * fields. Most tests start a transaction with StartOn, wire a statement with Bind (connection,
 * transaction, then SQL), execute it, walk the rows with Eof and Next, and close before
 * committing. The cases check server errors carried whole with a nonzero code, NULL read as empty
 * or zero, blob round trips, rollback when a transaction is released while active, lock conflicts
 * under nowait, and the rules that compare database names.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "DatabaseName.h"
#include "EFirebirdError.h"
#include "TFbStatement.h"
#include "TFbTransaction.h"
#include "TempDatabase.h"

using fb::EFirebirdError;
using fb::TFbConnection;
using fb::TFbStatement;
using fb::TFbTransaction;
using fb::TFbValue;
using testsupport::TTempDatabase;

namespace {

// Row 1 fills the text and numeric columns, and row 2 is NULL everywhere but ID; the read test
// relies on both.
const char* kSchema = R"SQL(
CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), CODE CHAR(5),
  AMOUNT NUMERIC(9,2), NOTES BLOB SUB_TYPE TEXT, DATA BLOB);
INSERT INTO T VALUES (1, 'one', 'a', 12.5, 'first note', NULL);
INSERT INTO T VALUES (2, NULL, NULL, NULL, NULL, NULL);
)SQL";

void StartOn(TFbTransaction& transaction, TFbConnection* connection) {
  transaction.SetDefaultDatabase(connection);
  // nowait makes a lock conflict fail at once instead of waiting; the conflict test depends on it.
  transaction.Params() = {"read_committed", "rec_version", "nowait"};
  transaction.StartTransaction();
}

void Bind(TFbStatement& statement, TFbConnection* connection, TFbTransaction& transaction,
          const std::string& sql) {
  statement.SetDatabase(connection);
  statement.SetTransaction(&transaction);
  statement.SetSQL(sql);
}

TEST(FbConnection, MissingFileRaisesTheServersMessage) {
  TFbConnection connection;
  connection.SetDatabaseName("/nonexistent/folder/none.fdb");
  connection.Params() = {"user_name=SYSDBA", "password=x", "lc_ctype=NONE"};
  try {
    connection.Open();
    FAIL() << "opened a missing file";
  } catch (const EFirebirdError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/folder/none.fdb"), std::string::npos)
        << e.what();
    EXPECT_NE(e.Code(), 0);
  }
  EXPECT_FALSE(connection.IsOpen());
}

// A path of over 3000 characters must still reach the message in full, tail included, with no NUL
// bytes left from a buffer.
TEST(FbConnection, AMessageLongerThanAnyFixedBufferComesWhole) {
  std::string path = "/nonexistent/" + std::string(3000, 'p') + "/end-of-the-path.fdb";
  TFbConnection connection;
  connection.SetDatabaseName(path);
  connection.Params() = {"user_name=SYSDBA", "password=x", "lc_ctype=NONE"};
  try {
    connection.Open();
    FAIL() << "opened a missing file";
  } catch (const EFirebirdError& e) {
    std::string text = e.what();
    EXPECT_NE(text.find("/end-of-the-path.fdb"), std::string::npos) << text.size();
    for (char c : text) EXPECT_NE(c, '\0');
  }
}

TEST(FbConnection, EmptyNameAndRenameWhileOpenAreRefused) {
  TFbConnection connection;
  EXPECT_THROW(
      {
        try {
          connection.Open();
        } catch (const EFirebirdError& e) {
          EXPECT_STREQ(e.what(), "Database name is missing");
          throw;
        }
      },
      EFirebirdError);
  TTempDatabase db(kSchema);
  auto open = db.Connect();
  EXPECT_TRUE(open->IsOpen());
  // A different name is refused while open, but setting the name the connection already has is
  // accepted. After Close, any name is accepted.
  EXPECT_THROW(open->SetDatabaseName("/tmp/other.fdb"), EFirebirdError);
  EXPECT_NO_THROW(open->SetDatabaseName(db.Path()));
  open->Close();
  EXPECT_FALSE(open->IsOpen());
  EXPECT_NO_THROW(open->SetDatabaseName("/tmp/other.fdb"));
}

TEST(FbConnection, ClosedConnectionRaisesOnUse) {
  TFbConnection connection;
  TFbTransaction transaction;
  transaction.SetDefaultDatabase(&connection);
  EXPECT_THROW(transaction.StartTransaction(), EFirebirdError);
}

TEST(FbStatement, ReadsColumnsByPositionAndAliasWithNullAsEmptyOrZero) {
  TTempDatabase db(kSchema);
  auto connection = db.Connect();
  TFbTransaction transaction;
  StartOn(transaction, connection.get());
  TFbStatement statement;
  Bind(statement, connection.get(), transaction,
       "select id, name, code, amount, notes from t where id >= :low order by id");
  statement.SetParamInteger("low", 1);
  statement.ExecQuery();
  ASSERT_FALSE(statement.Eof());
  EXPECT_EQ(statement.Field(0).AsInteger(), 1);
  EXPECT_EQ(statement.FieldByName("NAME").AsString(), "one");
  // Field names match without regard to case. CHAR(5) comes back blank-padded, and NUMERIC(9,2)
  // comes back with two decimals.
  EXPECT_EQ(statement.FieldByName("code").AsString(), "a    ");
  EXPECT_EQ(statement.FieldByName("amount").AsString(), "12.50");
  EXPECT_EQ(statement.FieldByName("notes").AsString(), "first note");
  statement.Next();
  ASSERT_FALSE(statement.Eof());
  EXPECT_EQ(statement.FieldByName("name").AsString(), "");
  // A NULL reads as "" or 0, so only IsNull tells it apart from a real empty value.
  EXPECT_TRUE(statement.FieldByName("name").IsNull());
  EXPECT_EQ(statement.FieldByName("amount").AsInteger(), 0);
  statement.Next();
  EXPECT_TRUE(statement.Eof());
  statement.Close();
  transaction.Commit();
}

TEST(FbStatement, RepeatedNamesLiteralsAndReexecutionWithNewValues) {
  TTempDatabase db(kSchema);
  auto connection = db.Connect();
  TFbTransaction transaction;
  StartOn(transaction, connection.get());
  TFbStatement insert;
  Bind(insert, connection.get(), transaction,
       "insert into t (id, name, code) values (:id, :name || ':literal', :name)");
  for (int id = 10; id < 13; ++id) {
    // Close comes before each new set of values and re-execution.
    insert.Close();
    insert.SetParamInteger("ID", id);
    insert.SetParamString("name", "n" + std::to_string(id));
    insert.ExecQuery();
  }
  insert.Close();
  insert.SetParamInteger("id", 13);
  insert.SetParamNull("name");
  insert.ExecQuery();
  // Setting a name the SQL does not use raises an error rather than being ignored.
  EXPECT_THROW(insert.SetParamString("missing", "x"), EFirebirdError);

  TFbStatement select;
  Bind(select, connection.get(), transaction,
       "select name, code from t where id between 10 and 13 order by id");
  select.ExecQuery();
  std::vector<std::string> names;
  for (; !select.Eof(); select.Next())
    names.push_back(select.Field(0).AsString() + "|" + select.Field(1).AsString());
  EXPECT_EQ(names, (std::vector<std::string>{"n10:literal|n10  ", "n11:literal|n11  ",
                                              "n12:literal|n12  ", "|"}));
  select.Close();
  transaction.Commit();
}

TEST(FbStatement, BlobsAreWrittenAndReadWhole) {
  TTempDatabase db(kSchema);
  auto connection = db.Connect();
  TFbTransaction transaction;
  StartOn(transaction, connection.get());
  std::string text(200000, 'x');
  for (size_t i = 0; i < text.size(); i += 7) text[i] = static_cast<char>('a' + i % 26);
  std::string binary;
  // The binary value cycles through every byte value, so any byte lost or changed on the way
  // breaks the comparison.
  for (int i = 0; i < 100000; ++i) binary += static_cast<char>(i % 256);

  TFbStatement insert;
  Bind(insert, connection.get(), transaction,
       "insert into t (id, notes, data) values (5, :notes, :data)");
  insert.SetParamString("notes", text);
  insert.SetParam("data", TFbValue::FromRaw(TFbValue::kBlob, 0, 0, 8, 0, binary));
  insert.ExecQuery();

  TFbStatement select;
  Bind(select, connection.get(), transaction, "select notes, data from t where id = 5");
  select.ExecQuery();
  ASSERT_FALSE(select.Eof());
  EXPECT_EQ(select.Field(0).AsString(), text);
  EXPECT_EQ(select.Field(1).AsString(), binary);
  select.Close();
  transaction.Commit();
}

TEST(FbStatement, RejectedStatementCarriesTheServersMessage) {
  TTempDatabase db(kSchema);
  auto connection = db.Connect();
  TFbTransaction transaction;
  StartOn(transaction, connection.get());
  TFbStatement statement;
  Bind(statement, connection.get(), transaction, "select nothing from nowhere");
  try {
    statement.ExecQuery();
    FAIL();
  } catch (const EFirebirdError& e) {
    // The server upper-cases the unknown table's name in its message.
    EXPECT_NE(std::string(e.what()).find("NOWHERE"), std::string::npos) << e.what();
    EXPECT_NE(e.Code(), 0);
  }
  transaction.Rollback();
  EXPECT_FALSE(transaction.InTransaction());
}

// Leaving the block destroys the transaction while it is still active, which rolls the delete
// back, so both rows remain.
TEST(FbTransaction, ReleasedWhileActiveRollsBack) {
  TTempDatabase db(kSchema);
  auto connection = db.Connect();
  {
    TFbTransaction transaction;
    StartOn(transaction, connection.get());
    TFbStatement statement;
    Bind(statement, connection.get(), transaction, "delete from t");
    statement.ExecQuery();
  }
  TFbTransaction check;
  StartOn(check, connection.get());
  TFbStatement count;
  Bind(count, connection.get(), check, "select count(*) from t");
  count.ExecQuery();
  EXPECT_EQ(count.Field(0).AsInteger(), 2);
  count.Close();
  check.Commit();
}

TEST(FbTransaction, NowaitConflictFailsAtOnceAndCommitRetainingKeepsItActive) {
  TTempDatabase db(kSchema);
  auto first = db.Connect();
  auto second = db.Connect();
  TFbTransaction a, b;
  StartOn(a, first.get());
  StartOn(b, second.get());
  TFbStatement updateA, updateB;
  Bind(updateA, first.get(), a, "update t set name = 'a' where id = 1");
  Bind(updateB, second.get(), b, "update t set name = 'b' where id = 1");
  updateA.ExecQuery();
  try {
    // b must fail at once with the server's conflict code while a holds the row, because of
    // nowait.
    updateB.ExecQuery();
    FAIL() << "no conflict";
  } catch (const EFirebirdError& e) {
    EXPECT_EQ(e.Code(), 335544336L) << e.what();
  }
  // CommitRetaining commits but keeps the transaction active. A plain Commit ends it, and
  // committing again raises an error.
  a.CommitRetaining();
  EXPECT_TRUE(a.InTransaction());
  a.Commit();
  EXPECT_FALSE(a.InTransaction());
  EXPECT_THROW(a.Commit(), EFirebirdError);
}

}  // namespace

namespace {

TEST(DatabaseName, ServerNamesAndSameDatabase) {
  // A host prefix, with or without a port, marks a server name. Drive-letter and absolute local
  // paths do not.
  EXPECT_TRUE(fb::IsServerDatabaseName("localhost:/data/x.fdb"));
  EXPECT_TRUE(fb::IsServerDatabaseName("server/3050:C:\\x.fdb"));
  EXPECT_FALSE(fb::IsServerDatabaseName("C:\\data\\x.fdb"));
  EXPECT_FALSE(fb::IsServerDatabaseName("/data/x.fdb"));

  testsupport::TTempFolder folder;
  std::string file = folder.Path() + "x.fdb";
  // Creates an empty file at that path for the comparisons below.
  std::ofstream(file) << "";
  const struct {
    std::string First, Second;
    bool Same;
  } cases[] = {
      {file, file, true},
      {file, folder.Path() + "./x.fdb", true},
      {file, "localhost:" + file, true},
      {file, "127.0.0.1/3051:" + file, true},
      {file, "inet://localhost/" + file, true},
      {file, folder.Path() + "y.fdb", false},
      {file, "otherhost:" + file, false},
      {"", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(fb::SameDatabase(c.First, c.Second), c.Same) << c.Second;
}

}  // namespace
