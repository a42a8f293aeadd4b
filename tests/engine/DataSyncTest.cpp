/*
 * Checks the copying of reference rows from master tables into a target. Most tests call Sync with
 * a master, a target and a list of table entries, plus an optional callback given the target's
 * connection. They compare its Error, Log lines and Warnings. Other tests drive
 * TDBStructureUpdater directly, through SetReferenceData, SetStopRequest, SetSyncCommitRows and
 * SyncData. Progress lines every 100 rows, byte-for-byte values, BLOBs, character sets, row
 * versions, custom keys, mid-batch errors, stop requests and master data read once are each
 * covered by their own test.
 */
#include <gtest/gtest.h>

#include "EFirebirdError.h"
#include "EUpdaterError.h"
#include "SyncRun.h"
#include "TFbStatement.h"
#include "TFbTransaction.h"
#include "TempDatabase.h"
#include "UDBStructureUpdater.h"
#include "catalog/TCatalogReader.h"
#include "sync/TReferenceData.h"
#include "text/TextRules.h"

using namespace testsupport;
using Lines = std::vector<std::string>;

namespace {

// Builds an EXECUTE BLOCK that inserts IDs 1 to count into ITEM, each with NAME 'item ' and its
// number and QTY left NULL. Rows(0) inserts nothing, since the loop condition fails at once;
// Rows(3) inserts IDs 1, 2 and 3.
std::string Rows(int count) {
  return "SET TERM ^ ;\nEXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " +
         std::to_string(count) +
         ") DO BEGIN INSERT INTO ITEM (ID, NAME) VALUES (:I, 'item ' || :I); I = I + 1; END END^\n"
         "SET TERM ; ^\n";
}

// Rows come back as lines, columns joined by '|' and NULL shown as <null>, as the expectations
// below read them.
Lines Select(fb::TFbConnection* db, const std::string& sql) { return SelectRows(*db, sql); }

// ID is the primary key, which a sync needs to match rows when no key is given in the entry.
const char* kItem = "CREATE TABLE ITEM (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), QTY INTEGER);\n";

// A progress line ending in "..." follows every full 100 rows, then one line with a period and the
// counts. For 250 that is 100, 200, then 250; for 0 only the closing lines appear.
TEST(DataSync, CountsAndCommitLinesFollowTheRows) {
  const struct {
    int Rows;
    Lines Log;
  } cases[] = {
      {0, {"Sincronizando tabela: ITEM", "ITEM: 0 registro(s) sincronizado(s).",
           "ITEM: 0 novo(s), 0 alterado(s), 0 igual(is)"}},
      {100, {"Sincronizando tabela: ITEM", "ITEM: 100 registro(s) sincronizado(s)...",
             "ITEM: 100 registro(s) sincronizado(s).", "ITEM: 100 novo(s), 0 alterado(s), 0 igual(is)"}},
      {250, {"Sincronizando tabela: ITEM", "ITEM: 100 registro(s) sincronizado(s)...",
             "ITEM: 200 registro(s) sincronizado(s)...", "ITEM: 250 registro(s) sincronizado(s).",
             "ITEM: 250 novo(s), 0 alterado(s), 0 igual(is)"}},
  };
  for (const auto& c : cases) {
    TTempDatabase master(std::string(kItem) + Rows(c.Rows));
    TTempDatabase target(kItem);
    // The callback checks the target's row count through the connection Sync gives it.
    auto run = Sync(master, target, {"ITEM"}, [&](fb::TFbConnection* t) {
      EXPECT_EQ(Select(t, "select count(*) from item"), Lines{std::to_string(c.Rows)});
    });
    EXPECT_EQ(run.Error, "");
    EXPECT_EQ(run.Log, c.Log) << c.Rows;
  }
}

TEST(DataSync, BlobsShortAndLongKeepTheirBytesAndTheCommitsEvery100Rows) {
  // Every seventh note is longer than what travels inline, so that rows by themselves fall
  // among the batches.
  const char* table = "CREATE TABLE NOTE (ID INTEGER NOT NULL PRIMARY KEY, TXT BLOB SUB_TYPE TEXT, BIN BLOB);\n";
  TTempDatabase master(std::string(table) +
                       "SET TERM ^ ;\nEXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 250) DO BEGIN\n"
                       "  INSERT INTO NOTE VALUES (:I, IIF(MOD(:I, 7) = 0, LPAD('', 9000, 'n' || :I), 'note ' || :I),\n"
                       "    IIF(MOD(:I, 5) = 0, NULL, CAST(LPAD('', :I, 'b') AS BLOB SUB_TYPE 0)));\n"
                       "  I = I + 1; END END^\nSET TERM ; ^\n");
  TTempDatabase target(table);
  const std::string query =
      "select id, octet_length(txt), octet_length(bin), hash(txt), hash(bin) from note order by id";
  Lines expected;
  {
    // The block ends the master connection before the sync opens its own.
    auto m = master.Connect();
    expected = Select(m.get(), query);
  }
  auto run = Sync(master, target, {"NOTE"}, [&](fb::TFbConnection* t) { EXPECT_EQ(Select(t, query), expected); });
  EXPECT_EQ(run.Error, "");
  EXPECT_EQ(run.Log, (Lines{"Sincronizando tabela: NOTE", "NOTE: 100 registro(s) sincronizado(s)...",
                            "NOTE: 200 registro(s) sincronizado(s)...", "NOTE: 250 registro(s) sincronizado(s).",
                            "NOTE: 250 novo(s), 0 alterado(s), 0 igual(is)"}));
  // Again: every row, long BLOBs included, is found as it is, and nothing is written.
  auto again = Sync(master, target, {"NOTE"});
  // No row is written on the second run, and no progress line appears.
  EXPECT_EQ(again.Log, (Lines{"Sincronizando tabela: NOTE", "NOTE: 250 registro(s) sincronizado(s).",
                              "NOTE: 0 novo(s), 0 alterado(s), 250 igual(is)"}));
}

// The master's row 1 is all NULLs, while the target's has values that must be overwritten. The
// target's row 9 has no match and stays.
TEST(DataSync, MatchingRowsTakeEveryMasterValueAndOthersStay) {
  TTempDatabase master(
      std::string(kItem) +
      "INSERT INTO ITEM VALUES (1, NULL, NULL);\nINSERT INTO ITEM VALUES (2, 'two', 2);\n"
      "CREATE TABLE ONLY_MASTER (ID INTEGER NOT NULL PRIMARY KEY);\n");
  TTempDatabase target(std::string(kItem) +
                       "INSERT INTO ITEM VALUES (1, 'old', 7);\nINSERT INTO ITEM VALUES (9, 'mine', 9);\n");
  auto run =
      Sync(master, target, {"", "  item  ", "ONLY_MASTER", "MISSING"}, [](fb::TFbConnection* t) {
        EXPECT_EQ(Select(t, "select id, name, qty from item order by id"),
                  (Lines{"1|<null>|<null>", "2|two|2", "9|mine|9"}));
      });
  // A table the master lacks is a warning: the settings ask for something no run can copy.
  EXPECT_EQ(run.Log,
            (Lines{"Sincronizando tabela: item", "item: 2 registro(s) sincronizado(s).",
                   "item: 1 novo(s), 1 alterado(s), 0 igual(is)",
                   "item: 1 registro(s) somente no destino, mantido(s).",
                   "Sincronizando tabela: ONLY_MASTER",
                   "Sincronizacao ignorada; tabela nao existe no destino: ONLY_MASTER",
                   "Sincronizando tabela: MISSING",
                   "AVISO: Sincronizacao ignorada; tabela nao existe no master: MISSING"}));
  // Only the table missing from the master counts as a warning.
  EXPECT_EQ(run.Warnings, 1);
}

// PED has no primary key, so the entry names NUMERO and SERIE as its key, with spaces around the
// name and each column trimmed. "=X" has an empty table name: it still gets a Sincronizando line
// and the missing-in-master warning, with nothing after the colon.
TEST(DataSync, CustomKeysAndEntryForms) {
  const char* schema =
      "CREATE TABLE PED (NUMERO INTEGER NOT NULL, SERIE CHAR(1) NOT NULL, V INTEGER);\n";
  TTempDatabase master(std::string(schema) + "INSERT INTO PED VALUES (1, 'A', 10);\nINSERT INTO PED VALUES (1, 'B', 20);\n");
  TTempDatabase target(std::string(schema) + "INSERT INTO PED VALUES (1, 'A', 0);\n");
  // (1, A) exists in the target with V = 0 and is updated to 10; (1, B) is new.
  auto run = Sync(master, target, {" PED = NUMERO, SERIE ", "=X"}, [](fb::TFbConnection* t) {
    EXPECT_EQ(Select(t, "select numero, serie, v from ped order by serie"), (Lines{"1|A|10", "1|B|20"}));
  });
  EXPECT_EQ(run.Error, "");
  EXPECT_EQ(run.Log, (Lines{"Sincronizando tabela: PED", "PED: 2 registro(s) sincronizado(s).",
                            "PED: 1 novo(s), 1 alterado(s), 0 igual(is)", "Sincronizando tabela: ",
                            "AVISO: Sincronizacao ignorada; tabela nao existe no master: "}));

  // Without a key list PED cannot be synced. The run stops with an error at the first entry, so
  // the second entry, which would work, is never reached.
  auto noKey = Sync(master, target, {"PED", "PED=NUMERO,SERIE"});
  EXPECT_EQ(noKey.Error, "Tabela PED nao tem chave primaria.");
  EXPECT_EQ(noKey.Log, Lines{"Sincronizando tabela: PED"});
}

// The target's CHECK refuses ID 150, inside the second batch of 100. Only the committed first
// batch, IDs 1 to 100, remains. OTHER never gets a log line, as the sync stops at the error.
TEST(DataSync, AnErrorAtRow150KeepsTheFirstHundredAndStops) {
  TTempDatabase master(std::string(kItem) + Rows(250));
  TTempDatabase target(
      "CREATE TABLE ITEM (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), QTY INTEGER,\n"
      "  CONSTRAINT CHK_ITEM CHECK (ID <> 150));\nCREATE TABLE OTHER (ID INTEGER NOT NULL PRIMARY KEY);\n");
  auto run = Sync(master, target, {"ITEM", "OTHER"}, [](fb::TFbConnection* t) {
    EXPECT_EQ(Select(t, "select count(*), min(id), max(id) from item"), Lines{"100|1|100"});
  });
  // The server's message, naming the check constraint, is kept in the error.
  EXPECT_NE(run.Error.find("CHK_ITEM"), std::string::npos) << run.Error;
  // The error names the row the target refused, whatever row of its batch it was.
  EXPECT_NE(run.Error.find("(tabela ITEM, registro ID=150)"), std::string::npos) << run.Error;
  // The log ends after the one progress line of the committed batch; no closing count line is
  // written.
  EXPECT_EQ(run.Log, (Lines{"Sincronizando tabela: ITEM", "ITEM: 100 registro(s) sincronizado(s)..."}));
}

// Row 1 holds the limits of the integer types, scaled decimals, a leap day, fractional times, text
// in three character sets and empty BLOBs. Row 2 is all NULL apart from its key. Row 3 is inserted
// through parameters so its BIN can be far larger than any literal.
TEST(DataSync, EveryTypeRoundTripsByteForByte) {
  const char* schema =
      "CREATE TABLE ALLT (ID INTEGER NOT NULL PRIMARY KEY, S SMALLINT, I INTEGER, B BIGINT,\n"
      "  N NUMERIC(9,2), D DECIMAL(18,4), F FLOAT, DP DOUBLE PRECISION, DT DATE, TM TIME,\n"
      "  TS TIMESTAMP, C CHAR(5) CHARACTER SET WIN1252, VC VARCHAR(20) CHARACTER SET WIN1252,\n"
      "  U VARCHAR(10) CHARACTER SET UTF8, TXT BLOB SUB_TYPE TEXT, BIN BLOB SUB_TYPE 0);\n";
  TTempDatabase master(std::string(schema) +
                       "INSERT INTO ALLT VALUES (1, -32768, 2147483647, -9223372036854775808, -1234567.89,\n"
                       "  99999999999999.9999, 1.5, 3.141592653589793, '2024-02-29', '23:59:59.9999',\n"
                       "  '1999-12-31 12:34:56.7890', 'a\xE7', 'S\xE3o Paulo ', '\xC3\xA7\xC3\xA3', '', '');\n"
                       "INSERT INTO ALLT (ID) VALUES (2);\n");
  TTempDatabase target(schema);
  // The size is 5 MiB plus 17 bytes, so it is not a whole number of any power-of-two segment.
  std::string big(5 * 1024 * 1024 + 17, '\0');
  // Since 131 is odd, i * 131 mod 256 runs through all 256 byte values, zero included, every 256
  // bytes. For example, i = 0, 1 and 2 give 0, 131 and 6.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 131) % 256);
  std::string segment(32768, 'q');
  {
    auto m = master.Connect();
    fb::TFbTransaction tr;
    tr.SetDefaultDatabase(m.get());
    tr.StartTransaction();
    fb::TFbStatement st;
    st.SetDatabase(m.get());
    st.SetTransaction(&tr);
    st.SetSQL("insert into allt (id, txt, bin) values (:id, :txt, :bin)");
    st.SetParamInteger("id", 3);
    st.SetParamString("txt", segment);
    // The raw value carries big as the BLOB's content.
    st.SetParam("bin", fb::TFbValue::FromRaw(fb::TFbValue::kBlob, 0, 0, 8, 0, big));
    st.ExecQuery();
    tr.Commit();
  }
  const std::string query = "select * from allt order by id";
  Lines expected;
  {
    auto m = master.Connect();
    expected = Select(m.get(), query);
  }
  auto run = Sync(master, target, {"ALLT"}, [&](fb::TFbConnection* t) {
    Lines got = Select(t, query);
    // ASSERT stops here if a row is missing, before the row-by-row comparison.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got, expected);
    // Exact octet lengths confirm the large BLOB and the 32,768-character text arrive whole.
    EXPECT_EQ(Select(t, "select octet_length(bin), octet_length(txt) from allt where id = 3"),
              Lines{std::to_string(big.size()) + "|32768"});
    // The '' values arrive as zero-length BLOBs, not NULL, and U keeps its four bytes.
    EXPECT_EQ(Select(t, "select octet_length(bin), octet_length(txt), octet_length(u) from allt where id = 1"),
              Lines{"0|0|4"});
  });
  EXPECT_EQ(run.Error, "");
}

TEST(DataSync, TextKeepsItsBytesOrItsCharactersNeverLosesThem) {
  // Stored bytes per column; NONE and OCTETS hold bytes that are no valid text at all.
  const char* schema =
      "CREATE TABLE TX (ID INTEGER NOT NULL PRIMARY KEY, W VARCHAR(10) CHARACTER SET WIN1252,\n"
      "  N VARCHAR(10) CHARACTER SET NONE, O CHAR(4) CHARACTER SET OCTETS,\n"
      "  U VARCHAR(10) CHARACTER SET UTF8, UW VARCHAR(10) CHARACTER SET UTF8,\n"
      "  T BLOB SUB_TYPE TEXT CHARACTER SET WIN1252);\n";
  TTempDatabase master(std::string(schema) +
                       "INSERT INTO TX VALUES (1, _WIN1252 x'61E7E380', x'FF80C3', x'00FE80C3',\n"
                       "  _UTF8 x'C3A7C3A3', _UTF8 x'E282AC', _WIN1252 x'E7E3');\n");
  // The target declares UW in WIN1252: the euro sign arrives as the same character.
  TTempDatabase target(ReplaceAll(schema, "UW VARCHAR(10) CHARACTER SET UTF8", "UW VARCHAR(10) CHARACTER SET WIN1252"));
  // Every column is cast to OCTETS so the stored bytes are compared, not characters. T is read
  // through a WIN1252 VARCHAR first.
  const std::string octets =
      "select cast(w as varchar(10) character set octets), cast(n as varchar(10) character set "
      "octets), cast(o as varchar(4) character set octets), cast(u as varchar(40) character set "
      "octets), cast(uw as varchar(40) character set octets), cast(cast(t as varchar(10) character set win1252) as varchar(10) "
      "character set octets) from tx";
  auto run = Sync(master, target, {"TX"}, [&](fb::TFbConnection* t) {
    Lines got = Select(t, octets);
    ASSERT_EQ(got.size(), 1u);
    // The expected value is built in two parts because O holds a zero byte, which would end a
    // plain string literal. std::string with a length of 4 keeps it. UW arrives in the target as a
    // single byte.
    EXPECT_EQ(got[0], std::string("a\xE7\xE3\x80|\xFF\x80\xC3|") + std::string("\0\xFE\x80\xC3", 4) +
                          "|\xC3\xA7\xC3\xA3|\x80|\xE7\xE3");
  });
  EXPECT_EQ(run.Error, "");
}

TEST(DataSync, OnlyRowsThatDifferInAnyByteAreWritten) {
  const char* schema =
      "CREATE TABLE R (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20) CHARACTER SET WIN1252,\n"
      "  CODE CHAR(3), N NUMERIC(9,2), B BLOB SUB_TYPE TEXT, CI VARCHAR(5) CHARACTER SET UTF8 COLLATE UNICODE_CI);\n";
  std::string rows =
      "INSERT INTO R VALUES (1, 'same', 'abc', 1.5, 'blob', 'x');\n"
      "INSERT INTO R VALUES (2, 'name', 'abc', 1.5, 'blob', 'x');\n"
      "INSERT INTO R VALUES (3, 'null', NULL, NULL, NULL, NULL);\n"
      "INSERT INTO R VALUES (4, 'blob', 'abc', 1.5, 'long one', 'x');\n"
      "INSERT INTO R VALUES (5, 'case', 'abc', 1.5, 'blob', 'x');\n"
      "INSERT INTO R VALUES (6, 'new', 'abc', 1.5, 'blob', 'x');\n";
  TTempDatabase master(std::string(schema) + rows);
  // Row 2 differs in a letter, 3 in NULL against a value, 4 in its BLOB, 5 only in letter
  // case under a case-insensitive collation (still another byte), 6 is missing, 7 is the
  // customer's own.
  TTempDatabase target(std::string(schema) +
                       "INSERT INTO R VALUES (1, 'same', 'abc', 1.5, 'blob', 'x');\n"
                       "INSERT INTO R VALUES (2, 'Name', 'abc', 1.5, 'blob', 'x');\n"
                       "INSERT INTO R VALUES (3, 'null', 'abc', NULL, NULL, NULL);\n"
                       "INSERT INTO R VALUES (4, 'blob', 'abc', 1.5, 'long on', 'x');\n"
                       "INSERT INTO R VALUES (5, 'case', 'abc', 1.5, 'blob', 'X');\n"
                       "INSERT INTO R VALUES (7, 'mine', 'abc', 1.5, 'blob', 'x');\n");
  Lines before;
  {
    auto t = target.Connect();
    // Versions gives each row's record version, so a row rewritten by the sync shows a new one
    // even when its values end up the same.
    before = Versions(t.get(), "R");
  }
  auto run = Sync(master, target, {"R"}, [&](fb::TFbConnection* t) {
    Lines after = Versions(t, "R");
    ASSERT_EQ(after.size(), 7u);
    // after and before are in ID order: index 0 is ID 1. The target had no ID 6, so its ID 7 is
    // before[5] but after[6].
    EXPECT_EQ(after[0], before[0]) << "an identical row is not written";
    EXPECT_EQ(after[6], before[5]) << "the customer's own row stays";
    // IDs 2 to 5 existed on both sides and differed, row 5 only in letter case, so each is
    // rewritten.
    for (int changed : {1, 2, 3, 4}) EXPECT_NE(after[changed], before[changed]) << changed;
    EXPECT_EQ(Select(t, "select id, name, code, b, ci from r where id in (2, 3, 4, 5, 6) order by id"),
              (Lines{"2|name|abc|blob|x", "3|null|<null>|<null>|<null>", "4|blob|abc|long one|x", "5|case|abc|blob|x",
                     "6|new|abc|blob|x"}));
  });
  EXPECT_EQ(run.Error, "");
  // Of the 6 master rows, ID 6 is new, IDs 2 to 5 are changed and ID 1 is equal; ID 7 is counted
  // as kept.
  EXPECT_EQ(run.Log, (Lines{"Sincronizando tabela: R", "R: 6 registro(s) sincronizado(s).",
                            "R: 1 novo(s), 4 alterado(s), 1 igual(is)",
                            "R: 1 registro(s) somente no destino, mantido(s)."}));

  // Identical now: nothing is written, no row gets a new version.
  Lines synced;
  {
    auto t = target.Connect();
    synced = Versions(t.get(), "R");
  }
  // The second run must find all six equal and give no row a new version.
  auto again = Sync(master, target, {"R"}, [&](fb::TFbConnection* t) { EXPECT_EQ(Versions(t, "R"), synced); });
  EXPECT_EQ(again.Log, (Lines{"Sincronizando tabela: R", "R: 6 registro(s) sincronizado(s).",
                              "R: 0 novo(s), 0 alterado(s), 6 igual(is)",
                              "R: 1 registro(s) somente no destino, mantido(s)."}));
}

// The value is the same, but NAME is VARCHAR(30) and QTY is BIGINT in the target. The row is
// counted as changed rather than equal.
TEST(DataSync, ATargetColumnOfAnotherTypeTakesEveryRowAgain) {
  TTempDatabase master(std::string(kItem) + "INSERT INTO ITEM VALUES (1, 'a', 1);\n");
  TTempDatabase target("CREATE TABLE ITEM (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(30), QTY BIGINT);\n"
                       "INSERT INTO ITEM VALUES (1, 'a', 1);\n");
  auto run = Sync(master, target, {"ITEM"});
  EXPECT_EQ(run.Log, (Lines{"Sincronizando tabela: ITEM", "ITEM: 1 registro(s) sincronizado(s).",
                            "ITEM: 0 novo(s), 1 alterado(s), 0 igual(is)"}));
}

TEST(DataSync, LongTextBlobsArriveAsTheSameCharactersInAnyCharacterSet) {
  // 9,000 characters of "ç": longer than what travels inline, from and into each character set.
  const struct {
    const char* From;
    const char* To;
  } cases[] = {{"UTF8", "WIN1252"}, {"WIN1252", "UTF8"}, {"WIN1252", "WIN1252"}, {"ISO8859_1", "WIN1252"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.From) + " into " + c.To);
    const std::string schema = "CREATE TABLE L (ID INTEGER NOT NULL PRIMARY KEY, T BLOB SUB_TYPE TEXT CHARACTER SET ";
    // LPAD of an empty string to 9,000 with T as padding repeats T's single character 9,000 times.
    TTempDatabase master(schema + c.From + ");\nINSERT INTO L VALUES (1, _UTF8 x'C3A7');\n"
                         "UPDATE L SET T = LPAD('', 9000, T);\n", "NONE", "UTF8");
    TTempDatabase target(schema + c.To + ");\n");
    auto run = Sync(master, target, {"L"}, [](fb::TFbConnection* t) {
      // The character must be 9,000 long, contain the character at position 1 and contain no '?'.
      EXPECT_EQ(Select(t, "select char_length(t), position(_utf8 x'C3A7' in t), position('?' in t) from l"),
                Lines{"9000|1|0"});
    });
    EXPECT_EQ(run.Error, "");
    // Again: in the same character set the row is found as it is; in another it is written again,
    // as the bytes cannot be compared.
    bool same = std::string(c.From) == c.To;
    // The last log line holds the counts. A pair in the same character set must find the row
    // equal, while any other pair rewrites it.
    EXPECT_EQ(Sync(master, target, {"L"}).Log.back(),
              same ? "L: 0 novo(s), 0 alterado(s), 1 igual(is)" : "L: 0 novo(s), 1 alterado(s), 0 igual(is)");
  }
}

TEST(DataSync, RowsReadOnceServeEveryTargetWithoutTheMaster) {
  TTempDatabase master(std::string(kItem) + Rows(150) + "CREATE TABLE NOKEY (A INTEGER);\n");
  // The master's rows are read once, spooled into a temporary folder, and shared by both targets.
  std::shared_ptr<const TReferenceData> data;
  TStringList tables{"ITEM", "NOKEY", "ABSENT"};
  TTempFolder spool;
  {
    // The master connection ends with this block, before any target is updated.
    auto m = master.Connect();
    TCatalog catalog = ReadCatalog(*m);
    data = TReferenceData::Read(*m, catalog, tables, spool.Path());
  }
  // Two targets in turn take the same data, showing it is not used up by the first.
  for (int target = 0; target < 2; ++target) {
    TTempDatabase db(std::string(kItem) + "CREATE TABLE NOKEY (A INTEGER);\n");
    auto t = db.Connect();
    // No master connection is given, so all rows must come from the reference data.
    TDBStructureUpdater engine(nullptr, t.get());
    engine.SetReferenceData(data);
    Lines log;
    engine.SetOnLog([&](const std::string& line) { log.push_back(line); });
    TStringList itemOnly{"ITEM", "ABSENT"};
    // ITEM gets all 150 rows, and ABSENT, not in the master, is the run's only warning.
    engine.SyncData(&itemOnly);
    EXPECT_EQ(Select(t.get(), "select count(*) from item"), Lines{"150"});
    EXPECT_EQ(log.back(), "AVISO: Sincronizacao ignorada; tabela nao existe no master: ABSENT");
    EXPECT_EQ(engine.WarningCount(), 1);
    // A table the master could not give keeps its reason for every target.
    TStringList noKey{"NOKEY"};
    // The catch checks the message and rethrows, so EXPECT_THROW still sees an EUpdaterError.
    // NOKEY, read without a key, fails with the same reason on each target.
    EXPECT_THROW(
        {
          try {
            engine.SyncData(&noKey);
          } catch (const EUpdaterError& error) {
            EXPECT_STREQ(error.what(), "Tabela NOKEY nao tem chave primaria.");
            throw;
          }
        },
        EUpdaterError);
  }
}

TEST(DataSync, AStopRequestEndsTheSyncBetweenBatchesAndALaterRunCompletesIt) {
  TTempDatabase master(std::string(kItem) + Rows(250));
  TTempDatabase target(kItem);
  {
    auto m = master.Connect();
    auto t = target.Connect();
    TDBStructureUpdater engine(m.get(), t.get());
    // Commits every 100 rows, so the stop is checked at a batch boundary.
    engine.SetSyncCommitRows(100);
    TStopRequest stop;
    engine.SetStopRequest(&stop);
    Lines log;
    engine.SetOnLog([&](const std::string& line) {
      log.push_back(line);
      // The stop is requested as soon as the first batch is reported. The engine ends before the
      // next batch, and the second ITEM entry is never begun.
      if (line == "ITEM: 100 registro(s) sincronizado(s)...") stop.Request();
    });
    TStringList tables{"ITEM", "ITEM"};
    engine.SyncData(&tables);
    EXPECT_EQ(
        log,
        (Lines{
            "Sincronizando tabela: ITEM", "ITEM: 100 registro(s) sincronizado(s)...",
            "ITEM: interrompida apos 100 registro(s) gravado(s); 100 de 250 registro(s) do master "
            "percorrido(s)."}));
    // Only the committed first batch is in the target.
    EXPECT_EQ(Select(t.get(), "select count(*) from item"), Lines{"100"});
  }
  auto rest = Sync(master, target, {"ITEM"});
  // A later run writes the remaining 150 and finds the first 100 as they are.
  EXPECT_EQ(rest.Log.back(), "ITEM: 150 novo(s), 0 alterado(s), 100 igual(is)");
}

TEST(DataSync, AbsentOrEmptyListLogsOneLine) {
  TTempDatabase db(kItem);
  auto c = db.Connect();
  TDBStructureUpdater engine(c.get(), c.get());
  Lines log;
  engine.SetOnLog([&](const std::string& line) { log.push_back(line); });
  TStringList empty;
  // A null list and an empty list each log the same single line.
  engine.SyncData(nullptr);
  engine.SyncData(&empty);
  EXPECT_EQ(log, (Lines{"Nenhuma tabela configurada para sincronizar dados.",
                        "Nenhuma tabela configurada para sincronizar dados."}));
}

}  // namespace
