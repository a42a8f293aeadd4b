// An update never reports more than what happened: every case here once ended with
// success while statements were lost or came out different.

#include <gtest/gtest.h>
#include <unistd.h>

#include "TFbStatement.h"
#include "TFbTransaction.h"
#include "UpdateRun.h"
#include "platform/Platform.h"
#include "text/TextRules.h"

using namespace testsupport;

namespace {

// Each q-literal uses a different delimiter pair and holds a quote, and one holds a semicolon;
// table D comes last, so it is created only if no statement splitting went wrong before it.
TEST(HonestUpdate, QLiteralsLoseNoStatement) {
  // A quote inside a q-literal opens nothing: the tables after it are created too.
  TTempDatabase master(
      "CREATE TABLE A (X VARCHAR(20) DEFAULT q'{it's}', Y VARCHAR(20) DEFAULT Q'[a';b]');\n"
      "CREATE TABLE B (X VARCHAR(20) DEFAULT q'<'>', Y VARCHAR(20) DEFAULT q'(x')');\n"
      "CREATE TABLE C (X VARCHAR(20) DEFAULT q'!it's!');\nCREATE TABLE D (ID INTEGER);\n");
  // The empty target forces every table to be created, so the schema comparison covers all four
  // statements.
  TTempDatabase target("");
  TUpdateOutcome first = RunStructureUpdate(master, target);
  EXPECT_TRUE(first.Errors.empty()) << first.LogText();
  EXPECT_EQ(ComparableSchema(target.Path()), ComparableSchema(master.Path()));
  // A second run against the updated target must find no difference; a partly applied or altered
  // statement would show up here as more work.
  EXPECT_TRUE(RunStructureUpdate(master, target).UpToDate());
}

TEST(HonestUpdate, CommentsInSourcesLoseNoStatement) {
  TTempDatabase master(
      "CREATE TABLE NEWT (ID INTEGER, A INTEGER DEFAULT 0 -- it's zero\n"
      ", B INTEGER DEFAULT /* x; */ 0, C VARCHAR(10) DEFAULT 'x' -- trailing\n"
      ");\n"
      "CREATE TABLE OLDT (ID INTEGER, A INTEGER DEFAULT 1 -- it's one\n"
      ", B INTEGER DEFAULT 2 -- two\n"
      ");\n"
      "CREATE GENERATOR G_AFTER;\n"
      "CREATE TABLE LAST_T (ID INTEGER);\n");
  // OLDT already exists with only ID, so its commented columns must be added by altering the
  // table, while NEWT is created whole.
  TTempDatabase target("CREATE TABLE OLDT (ID INTEGER);");
  TUpdateOutcome first = RunStructureUpdate(master, target);
  EXPECT_TRUE(first.Errors.empty()) << first.LogText();
  // The run's final total-success line must be logged, not just an empty error list.
  EXPECT_TRUE(first.Logged("SUCESSO TOTAL: Todos os comandos foram aplicados sem falhas!"));

  std::string schema = ExtractSchema(target.Path());
  // Each fragment, comments included, must appear verbatim in the extracted schema, and the
  // generator and table after the commented tables prove nothing following them was dropped.
  for (const char* expected : {"A INTEGER DEFAULT 0 -- it's zero", "B INTEGER DEFAULT /* x; */ 0",
                               "A INTEGER DEFAULT 1 -- it's one", "B INTEGER DEFAULT 2 -- two",
                               "CREATE TABLE LAST_T", "CREATE GENERATOR G_AFTER"})
    EXPECT_NE(schema.find(expected), std::string::npos) << expected << "\n" << schema;
  EXPECT_TRUE(RunStructureUpdate(master, target).UpToDate());
}

}  // namespace

namespace {

// A value read back as stored bytes, in hexadecimal: what a column really holds.
std::string StoredBytes(const TTempDatabase& db, const std::string& sql) {
  // Each byte of the text becomes two uppercase hex digits, so byte 0x61 adds "61" and the result
  // is twice the text's length.
  std::string hex;
  for (unsigned char c : db.QueryText(sql)) hex += Format("%02X", c);
  return hex;
}

std::string Schema(const TTempDatabase& db) {
  return ComparableSchema(db.Path());
}

TEST(HonestUpdate, NamesFromTheCatalogAreDataNeverCode) {
  // Names hold 31 characters at most: a short path of this process's own.
  const std::string marker = "/tmp/q" + std::to_string(getpid());
  platform::DeleteFileIfExists(marker);
  // The column name reads like extra ALTER clauses and the procedure name holds an isql SHELL line
  // between carets, if either were ever spliced into script text unquoted.
  TTempDatabase master(
      "CREATE TABLE T (ID INTEGER, \"X INT, DROP SECRET, ADD Y\" INTEGER);\n"
      "SET TERM !! ;\n"
      "CREATE PROCEDURE \"P^SHELL touch " +
      marker +
      "^\" AS BEGIN END!!\n"
      "SET TERM ; !!\n");
  // The target's SECRET column and its row exist so that a DROP clause taken from the column name
  // would show as lost data.
  TTempDatabase target(
      "CREATE TABLE T (ID INTEGER, SECRET VARCHAR(10));\n"
      "INSERT INTO T VALUES (1, 'keep me');\n");
  TUpdateOutcome outcome = RunStructureUpdate(master, target);
  EXPECT_TRUE(outcome.Errors.empty()) << outcome.LogText();
  // A missing marker file shows the SHELL text in the procedure name never ran.
  EXPECT_FALSE(platform::FileExists(marker));
  // SECRET still holds the inserted value, compared as stored bytes rather than as converted text.
  EXPECT_EQ(StoredBytes(target, "SELECT SECRET FROM T"), "6B656570206D65");
  std::string schema = ExtractSchema(target.Path());
  EXPECT_NE(schema.find("\"X INT, DROP SECRET, ADD Y\" INTEGER"), std::string::npos) << schema;
  EXPECT_NE(schema.find("\"P^SHELL touch " + marker + "^\""), std::string::npos) << schema;
  EXPECT_TRUE(RunStructureUpdate(master, target).UpToDate());
  // The marker is removed again in case the check above failed after the file was created.
  platform::DeleteFileIfExists(marker);
}

TEST(HonestUpdate, NamesThatAreNotPlainAreCreatedExactly) {
  // Lower case, a blank, a quote, accented letters, a reserved word: in both character sets.
  const std::string sql =
      "CREATE TABLE \"clientes\" (\"id\" INTEGER NOT NULL, \"Nome Completo\" INTEGER, "
      "\"diz \"\"oi\"\"\" INTEGER, \"A\xC3\x87\xC3\x83O\" INTEGER, \"POSITION\" INTEGER, "
      "CONSTRAINT \"pk clientes\" PRIMARY KEY (\"id\"));\n"
      "CREATE GENERATOR \"gen \xC3\xA7\";\n"
      "CREATE TABLE \" LEAD\" (\" ID\" INTEGER);\n"
      "CREATE INDEX \"ix nome\" ON \"clientes\" (\"Nome Completo\");\n"
      "CREATE VIEW \"v clientes\" AS SELECT \"id\" FROM \"clientes\";\n"
      "SET TERM ^ ;\n"
      "CREATE PROCEDURE \"p \xC3\xA9\" (\"a b\" INTEGER) RETURNS (\"c\" INTEGER) AS BEGIN \"c\" = "
      ":\"a b\"; SUSPEND; END^\n"
      "CREATE TRIGGER \"trg x\" FOR \"clientes\" BEFORE INSERT AS BEGIN NEW.\"POSITION\" = 1; "
      "END^\n"
      "SET TERM ; ^\n";
  // The same script builds a fresh master and target for each listed character set, so every name
  // is checked once per set.
  for (const char* charset : {"WIN1252", "UTF8"}) {
    TTempDatabase master(sql, charset, "UTF8");
    TTempDatabase target("", charset, "UTF8");
    TUpdateOutcome outcome = RunStructureUpdate(master, target);
    EXPECT_TRUE(outcome.Errors.empty()) << charset << "\n" << outcome.LogText();
    // The schemas must match exactly, so any change of case, blank, quote or accent in a name
    // fails here.
    EXPECT_EQ(Schema(target), Schema(master)) << charset;
    EXPECT_TRUE(RunStructureUpdate(master, target).UpToDate()) << charset;
  }
}

TEST(HonestUpdate, TextArrivesAsTheSameCharacters) {
  // Portuguese in defaults, checks, views, procedures and triggers, into WIN1252 and UTF8.
  const std::string sql =
      "CREATE TABLE T (ID INTEGER, NOME VARCHAR(20) DEFAULT 'a\xC3\xA7\xC3\xA3o', C VARCHAR(10));\n"
      "CREATE VIEW V AS SELECT 'cora\xC3\xA7\xC3\xA3o' AS X FROM RDB$DATABASE;\n"
      "SET TERM ^ ;\n"
      "CREATE PROCEDURE P RETURNS (X VARCHAR(10)) AS BEGIN X = 'p\xC3\xA3o'; SUSPEND; END^\n"
      "CREATE TRIGGER TRG FOR T BEFORE INSERT AS BEGIN NEW.C = 'ma\xC3\xA7\xC3\xA3'; END^\n"
      "SET TERM ; ^\n";
  for (const char* charset : {"WIN1252", "UTF8"}) {
    TTempDatabase master(sql, charset, "UTF8");
    TTempDatabase target("", charset, "UTF8");
    TUpdateOutcome outcome = RunStructureUpdate(master, target);
    EXPECT_TRUE(outcome.Errors.empty()) << charset << "\n" << outcome.LogText();
    std::string schema = Schema(target);
    for (const char* text : {"DEFAULT 'a\xC3\xA7\xC3\xA3o'", "SELECT 'cora\xC3\xA7\xC3\xA3o' AS X",
                             "X = 'p\xC3\xA3o';", "NEW.C = 'ma\xC3\xA7\xC3\xA3';"})
      EXPECT_NE(schema.find(text), std::string::npos) << charset << ": " << text << "\n" << schema;
    // Inserting only ID lets the column default and the trigger fill NOME and C.
    target.Run("INSERT INTO T (ID) VALUES (1);");
    // The default is stored in the column's character set: the same characters.
    std::string expected = std::string(charset) == "WIN1252" ? "61E7E36F" : "61C3A7C3A36F";
    // Casting to OCTETS reads the stored bytes without conversion; the six source bytes stay six
    // in UTF8, and each two-byte sequence becomes one byte in WIN1252, four bytes in all.
    EXPECT_EQ(StoredBytes(target, "SELECT CAST(NOME AS VARCHAR(20) CHARACTER SET OCTETS) FROM T"),
              expected)
        << charset;
    // The procedure's result is read through the UTF8 connection, so the expected bytes are the
    // same in both loops.
    EXPECT_EQ(StoredBytes(target, "SELECT X FROM P"), "70C3A36F") << charset;  // read as UTF-8
  }
}

// A single-byte text of the Latin-1 letters of a UTF-8 one: WIN1252 and ISO8859_1 code them alike.
std::string Latin1(const std::string& AUtf8) {
  std::string bytes;
  for (size_t i = 0; i < AUtf8.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(AUtf8[i]);
    // A lead byte 0xC3 and the byte after it become one byte of 0x40 plus the second, so 0xC3 0xA7
    // gives 0xE7. Any other byte is copied unchanged, as is a 0xC3 that ends the text, since the
    // size check keeps the index in range.
    if (c == 0xC3 && i + 1 < AUtf8.size())
      bytes += static_cast<char>(0x40 + static_cast<unsigned char>(AUtf8[++i]));
    else
      bytes += static_cast<char>(c);
  }
  return bytes;
}

TEST(HonestUpdate, ExceptionMessagesAndCommentsArriveAsTheSameCharacters) {
  // Each database made by a client of its own character set, as a customer's would be: the
  // message, kept without a character set, holds that set's bytes.
  const std::string sql =
      "CREATE EXCEPTION E_NAO 'N\xC3\xA3o posso excluir registros desta tabela';\n"
      "CREATE TABLE T (ID INTEGER);\nCOMMENT ON TABLE T IS 'Tabela de pre\xC3\xA7os';\n"
      "SET TERM ^ ;\nCREATE TRIGGER TRG_DEL FOR T BEFORE DELETE AS BEGIN EXCEPTION E_NAO; "
      "END^\nSET TERM ; ^\n"
      "COMMENT ON TRIGGER TRG_DEL IS 'n\xC3\xA3o apaga';\n";
  const std::string older = "CREATE EXCEPTION E_NAO 'Nao posso';\n";
  for (const char* charset : {"WIN1252", "ISO8859_1", "UTF8"}) {
    bool utf8 = std::string(charset) == "UTF8";
    // Each set is tried against an empty target, where the exception is created, and against one
    // holding an older message, where it must be altered.
    for (const std::string& start : {std::string(), older}) {
      SCOPED_TRACE(std::string(charset) +
                   (start.empty() ? " into an empty target" : " into an older target"));
      // Masters outside UTF8 get the single-byte form of the script, so the bytes sent match their
      // client's character set.
      TTempDatabase master(utf8 ? sql : Latin1(sql), charset, charset);
      TTempDatabase target(start, charset, charset);
      TUpdateOutcome first = RunStructureUpdate(master, target);
      EXPECT_TRUE(first.Errors.empty()) << first.LogText();
      EXPECT_EQ(Schema(target), Schema(master));
      EXPECT_EQ(ComparableCatalog(target), ComparableCatalog(master));
      // The message is compared as raw bytes because it is kept without a character set and text
      // comparison could hide a conversion.
      EXPECT_EQ(StoredBytes(target, "SELECT RDB$MESSAGE FROM RDB$EXCEPTIONS"),
                StoredBytes(master, "SELECT RDB$MESSAGE FROM RDB$EXCEPTIONS"));
      EXPECT_TRUE(RunStructureUpdate(master, target).UpToDate());
    }
  }
}

}  // namespace
