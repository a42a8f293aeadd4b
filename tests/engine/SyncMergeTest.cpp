/*
 * Drives the table sync end to end between pairs of temporary Firebird databases built from SQL
 * scripts, and checks both the target's rows and the lines the sync logs. Most tests go through
 * Sync from SyncRun, which runs SyncData and then hands the target connection to a check callback,
 * so the check sees the target even after the run raised an error. The cases cover keys spread
 * over many chunks, text keys under differing collations, keys the target holds twice, keys from
 * the settings the table cannot honour, and reference data read once from the master and spooled
 * to disk for several targets.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "EUpdaterError.h"
#include "SyncRun.h"
#include "TempDatabase.h"
#include "UDBStructureUpdater.h"
#include "catalog/TCatalogReader.h"
#include "sync/TReferenceData.h"
#include "text/TextRules.h"

using namespace testsupport;
using Lines = std::vector<std::string>;

namespace {

// Takes a pointer so the callbacks Sync passes a connection to can call it directly; each row
// comes back as one line with its fields joined by '|'.
Lines Select(fb::TFbConnection* db, const std::string& sql) {
  return SelectRows(*db, sql);
}

// Rows of ID, a pad of 120 characters and V for the IDs that ACondition (PSQL over :I) admits,
// V being AValue; enough of them to fill several of the chunks the sync reads at a time.
std::string Rows(const std::string& ACondition, const std::string& AValue) {
  return "CREATE TABLE ROWS_T (ID INTEGER NOT NULL PRIMARY KEY, PAD VARCHAR(120), V INTEGER);\n"
         "SET TERM ^ ;\nEXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 6000) DO BEGIN\n"
         "  IF (" +
         ACondition + ") THEN INSERT INTO ROWS_T VALUES (:I, LPAD('', 120, :I), " + AValue +
         ");\n"
         "  I = I + 1; END END^\nSET TERM ; ^\n";
}

TEST(SyncMerge, KeysThatInterleaveOverManyChunksEachFindTheirRow) {
  // The master has the IDs not divisible by 3; the target the even ones, every one ending in 4
  // with another V.
  TTempDatabase master(Rows("MOD(:I, 3) <> 0", ":I"));
  // Worked counts: the master holds 4000 IDs and the target 3000, and 2000 IDs are in both. Of
  // those 2000, 400 end in 4 and differ, leaving 1600 equal. There are 2000 master-only rows and
  // 1000 target-only rows (the multiples of 6), so the target ends with 5000 rows.
  TTempDatabase target(Rows("MOD(:I, 2) = 0", "IIF(MOD(:I, 10) = 4, -1, :I)"));
  // Works out the expected counts and sum(v) by running the same membership rules in C++ as the
  // two SQL conditions.
  long long fresh = 0, changed = 0, same = 0, targetOnly = 0, sum = 0;
  for (int id = 1; id <= 6000; ++id) {
    bool inMaster = id % 3 != 0, inTarget = id % 2 == 0;
    if (inMaster) sum += id;
    if (inMaster && !inTarget) ++fresh;
    if (inMaster && inTarget) ++(id % 10 == 4 ? changed : same);
    if (!inMaster && inTarget) {
      ++targetOnly;
      // A target-only row keeps the target's V, so any of those that end in 4 add -1 to the sum
      // rather than the ID.
      sum += id % 10 == 4 ? -1 : id;
    }
  }
  // Picks the target-only rows plus the rows already equal to the master. Their summed record
  // versions stay the same only if the sync never rewrites any of them.
  const std::string untouched =
      "select count(*), sum(rdb$record_version) from rows_t where mod(id, 2) = 0 and (mod(id, 3) = "
      "0 or mod(id, 10) <> 4)";
  Lines before;
  {
    // Reads the baseline on a connection that is released at the end of this block, before Sync
    // opens its own.
    auto t = target.Connect();
    before = Select(t.get(), untouched);
  }
  // The check runs on the connection SyncData wrote through, after the sync has finished.
  auto run = Sync(master, target, {"ROWS_T"}, [&](fb::TFbConnection* t) {
    const std::string count = std::to_string(fresh + changed + same + targetOnly);
    EXPECT_EQ(
        Select(t, "select count(*), sum(v), sum(iif(pad = lpad('', 120, id), 1, 0)) from rows_t"),
        Lines{count + "|" + std::to_string(sum) + "|" + count})
        << "every row holds its own V and pad";
    EXPECT_EQ(Select(t, untouched), before)
        << "rows already equal, and the target's own, are not written";
  });
  EXPECT_EQ(run.Error, "");
  // Without the lines of each commit.
  std::erase_if(run.Log, [](const std::string& line) { return line.ends_with("..."); });
  // The synced count (4000) is the number of master rows. It is not the target's final row count.
  EXPECT_EQ(run.Log,
            (Lines{"Sincronizando tabela: ROWS_T", "ROWS_T: 4000 registro(s) sincronizado(s).",
                   "ROWS_T: " + std::to_string(fresh) + " novo(s), " + std::to_string(changed) +
                       " alterado(s), " + std::to_string(same) + " igual(is)",
                   "ROWS_T: " + std::to_string(targetOnly) +
                       " registro(s) somente no destino, mantido(s)."}));
  // A second run over the now-merged target must find every master row equal; Log[2] is the line
  // with the counts.
  EXPECT_EQ(Sync(master, target, {"ROWS_T"}).Log[2],
            "ROWS_T: 0 novo(s), 0 alterado(s), 4000 igual(is)");
}

// A composite key from the settings whose text part each side collates its own way: the rows
// still pair up, whatever order each collation gives them.
TEST(SyncMerge, TextKeysPairUpWhateverEachSideCollatesThemBy) {
  // Each case gives the K2 clause for the master and for the target. In every case at least one
  // side uses a collation the other does not.
  const struct {
    const char* Master;
    const char* Target;
  } cases[] = {
      {"CHARACTER SET WIN1252 COLLATE WIN_PTBR", "CHARACTER SET WIN1252"},
      {"CHARACTER SET UTF8 COLLATE UNICODE_CI_AI", "CHARACTER SET UTF8"},
      {"CHARACTER SET ISO8859_1", "CHARACTER SET ISO8859_1 COLLATE PT_BR"},
  };
  const std::string table = "CREATE TABLE T (K1 INTEGER, K2 VARCHAR(10) %s, V VARCHAR(10));\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Master);
    TTempDatabase master(
        ReplaceAll(table, "%s", c.Master) +
        "INSERT INTO T VALUES (NULL, 'a1', 'n');\nINSERT INTO T VALUES (1, 'B', 'b');\n"
        "INSERT INTO T VALUES (1, 'c', 'c');\nINSERT INTO T VALUES (1, '_x', 'u');\n"
        "INSERT INTO T VALUES (1, 'Z', 'z');\nINSERT INTO T VALUES (1, '10', 't');\n"
        "INSERT INTO T VALUES (1, '9', '9');\nINSERT INTO T VALUES (2, 'a1', 'x');\n");
    // 'c ' is the key 'c' to the server, which ignores trailing blanks.
    TTempDatabase target(
        ReplaceAll(table, "%s", c.Target) +
        "INSERT INTO T VALUES (NULL, 'a1', 'n');\nINSERT INTO T VALUES (1, 'B', 'b');\n"
        "INSERT INTO T VALUES (1, 'Z', 'zz');\nINSERT INTO T VALUES (1, 'c ', 'c');\n"
        "INSERT INTO T VALUES (1, '9', '9');\nINSERT INTO T VALUES (3, 'q', 'mine');\n");
    // "T=K1,K2" names the key columns in the entry itself, because T has no primary key to take
    // them from.
    auto run = Sync(master, target, {"T=K1,K2"}, [](fb::TFbConnection* t) {
      // Sorting by V inside K1 keeps the expected order the same whatever the collation of K2. The
      // NULL K1 row is matched as a key like any other.
      EXPECT_EQ(Select(t, "select k1, k2 || '.', v from t order by k1 nulls first, v"),
                (Lines{"<null>|a1.|n", "1|9.|9", "1|B.|b", "1|c.|c", "1|10.|t", "1|_x.|u", "1|Z.|z",
                       "2|a1.|x", "3|q.|mine"}));
    });
    EXPECT_EQ(run.Error, "");
    // Three equal rows: (NULL,a1), (1,B) and (1,9). Two changed rows: Z, whose V differs, and c,
    // whose K2 loses its trailing blank. Three new rows: _x, 10 and (2,a1). (3,q) exists only in
    // the target and is kept.
    EXPECT_EQ(run.Log, (Lines{"Sincronizando tabela: T", "T: 8 registro(s) sincronizado(s).",
                              "T: 3 novo(s), 2 alterado(s), 3 igual(is)",
                              "T: 1 registro(s) somente no destino, mantido(s)."}));
    EXPECT_EQ(Sync(master, target, {"T=K1,K2"}).Log[2], "T: 0 novo(s), 0 alterado(s), 8 igual(is)");
  }
}

// The target takes 'ABC' and 'abc' for the same key: a key the merge finds missing must then
// go in under MATCHING, which finds the target's row, not as a second row its key refuses.
TEST(SyncMerge, AKeyTheTargetCollatesCaseBlindTakesTheMastersRowInPlace) {
  const std::string table =
      "CREATE TABLE C (K VARCHAR(10) CHARACTER SET UTF8 NOT NULL PRIMARY KEY %s, V INTEGER);\n";
  TTempDatabase master(ReplaceAll(table, "%s", "") + "INSERT INTO C VALUES ('abc', 1);\n");
  TTempDatabase target(ReplaceAll(table, "%s", "COLLATE UNICODE_CI") +
                       "INSERT INTO C VALUES ('ABC', 0);\n");
  auto run = Sync(master, target, {"C"}, [](fb::TFbConnection* t) {
    EXPECT_EQ(Select(t, "select k, v from c"), Lines{"abc|1"});
  });
  EXPECT_EQ(run.Error, "");
}

// Equality is judged per key. (1,1) counts as equal because both target rows match the master.
// (2,2) counts as one change, and both of its rows take the master's values.
TEST(SyncMerge, AKeyTheTargetHoldsTwiceIsEqualOnlyWhenEachOfItsRowsIs) {
  const char* table = "CREATE TABLE P (EMP INTEGER, COD INTEGER, V VARCHAR(5));\n";
  TTempDatabase master(std::string(table) +
                       "INSERT INTO P VALUES (1, 1, 'x');\nINSERT INTO P VALUES (2, 2, 'a');\n");
  TTempDatabase target(std::string(table) +
                       "INSERT INTO P VALUES (1, 1, 'x');\nINSERT INTO P VALUES (1, 1, 'x');\n"
                       "INSERT INTO P VALUES (2, 2, 'a');\nINSERT INTO P VALUES (2, 2, 'b');\n");
  auto run = Sync(master, target, {"P=EMP,COD"}, [](fb::TFbConnection* t) {
    EXPECT_EQ(Select(t, "select emp, cod, v from p order by emp, v"),
              (Lines{"1|1|x", "1|1|x", "2|2|a", "2|2|a"}));
  });
  EXPECT_EQ(run.Error, "");
  EXPECT_EQ(run.Log.back(), "P: 0 novo(s), 1 alterado(s), 1 igual(is)");
}

const char* kPrices = "CREATE TABLE PRECOS (EMP INTEGER, COD INTEGER, V VARCHAR(5));\n";
const char* kPriceRows =
    "INSERT INTO PRECOS VALUES (1, 1, 'a');\nINSERT INTO PRECOS VALUES (1, 2, 'b');\nINSERT INTO "
    "PRECOS VALUES (2, 1, 'c');\n";

// The master holds EMP=1 twice, so EMP alone cannot pair rows. The check confirms the target is
// untouched, and the log stops after the first line.
TEST(SyncMerge, AKeyThatDoesNotIdentifyTheMastersRowsFailsBeforeAnyRowIsWritten) {
  TTempDatabase master(std::string(kPrices) + kPriceRows);
  TTempDatabase target(std::string(kPrices) +
                       "INSERT INTO PRECOS VALUES (1, 9, 'keep');\n"
                       "INSERT INTO PRECOS VALUES (2, 1, 'old');\n");
  const Lines before = {"1|9|keep", "2|1|old"};
  const std::string query = "select emp, cod, v from precos order by emp, cod";
  auto run = Sync(master, target, {"PRECOS=EMP"},
                  [&](fb::TFbConnection* t) { EXPECT_EQ(Select(t, query), before); });
  EXPECT_EQ(run.Error,
            "Tabela PRECOS: a chave (EMP) nao identifica os registros; o master tem mais de um com "
            "EMP=1.");
  EXPECT_EQ(run.Log, Lines{"Sincronizando tabela: PRECOS"});

  // With the full key: (1,1) and (1,2) are new, and (2,1) changes from 'old' to 'c'. (1,9) exists
  // only in the target and stays.
  auto both = Sync(master, target, {"PRECOS=EMP,COD"}, [&](fb::TFbConnection* t) {
    EXPECT_EQ(Select(t, query), (Lines{"1|1|a", "1|2|b", "1|9|keep", "2|1|c"}));
  });
  EXPECT_EQ(both.Error, "");
  EXPECT_EQ(both.Log[2], "PRECOS: 2 novo(s), 1 alterado(s), 0 igual(is)");
}

// Each entry names a key that must be refused: an unknown column, an empty name left by a trailing
// comma, a computed column, and a column only the master has. Every time, the target's row must
// keep V=0.
TEST(SyncMerge, AKeyColumnTheTableLacksIsRefusedBeforeAnyRowIsWritten) {
  const char* columns =
      "CREATE TABLE PED (NUMERO INTEGER NOT NULL, V INTEGER, TOTAL COMPUTED BY (V * 2)%s);\n";
  TTempDatabase master(ReplaceAll(columns, "%s", ", SOMASTER INTEGER") +
                       "INSERT INTO PED (NUMERO, V) VALUES (1, 5);\n");
  TTempDatabase target(ReplaceAll(columns, "%s", "") +
                       "INSERT INTO PED (NUMERO, V) VALUES (1, 0);\n");
  const struct {
    const char* Entry;
    const char* Error;
  } cases[] = {
      {"PED=NUMERO,NOPE", "Tabela PED nao tem a coluna-chave \"NOPE\"."},
      {"PED=NUMERO,", "Tabela PED nao tem a coluna-chave \"\"."},
      {"PED=TOTAL", "Tabela PED: a coluna-chave TOTAL e calculada e nao identifica registros."},
      {"PED=NUMERO,SOMASTER", "Tabela PED nao tem a coluna-chave \"SOMASTER\" no destino."},
  };
  for (const auto& c : cases) {
    auto run = Sync(master, target, {c.Entry}, [](fb::TFbConnection* t) {
      EXPECT_EQ(Select(t, "select numero, v from ped"), Lines{"1|0"});
    });
    EXPECT_EQ(run.Error, c.Error) << c.Entry;
  }
}

// The master's rows are read once into reference data and then served to two fresh targets by an
// engine that has no master connection.
TEST(SyncMerge, RowsSpooledToAFileServeEveryTargetAndLeaveNoFileBehind) {
  TTempDatabase master(Rows("MOD(:I, 3) <> 0", ":I") + kPrices + kPriceRows);
  TTempFolder spool;
  std::shared_ptr<const TReferenceData> data;
  TStringList tables{"ROWS_T", "PRECOS=EMP"};
  {
    auto m = master.Connect();
    TCatalog catalog = ReadCatalog(*m);
    // The spool folder receives the rows that go to disk; ROWS_T is expected to be among them.
    data = TReferenceData::Read(*m, catalog, tables, spool.Path(), 1);
  }
  EXPECT_TRUE(data->Find("ROWS_T")->Rows->OnDisk());
  EXPECT_TRUE(std::filesystem::is_empty(spool.Path()))
      << "a spool's file has no name in the folder";
  for (int i = 0; i < 2; ++i) {
    TTempDatabase target(Rows("MOD(:I, 2) = 0", ":I") + kPrices);
    auto t = target.Connect();
    // A null master makes SyncData depend on the reference data set just below.
    TDBStructureUpdater engine(nullptr, t.get());
    engine.SetReferenceData(data);
    Lines log;
    engine.SetOnLog([&](const std::string& line) { log.push_back(line); });
    TStringList rows{"ROWS_T"};
    engine.SyncData(&rows);
    // The target's even IDs with V equal to ID match the master's 2000 IDs not divisible by 3. The
    // other 2000 master rows are new, and the 1000 multiples of 6 remain, for 5000 in all.
    EXPECT_EQ(log[2], "ROWS_T: 2000 novo(s), 0 alterado(s), 2000 igual(is)");
    EXPECT_EQ(Select(t.get(), "select count(*) from rows_t"), Lines{"5000"});
    // The key the master does not hold once is refused for each target, nothing of it written.
    TStringList prices{"PRECOS=EMP"};
    // ADD_FAILURE records the failure without leaving the loop, so the second target is still
    // tried.
    try {
      engine.SyncData(&prices);
      ADD_FAILURE() << "a key that does not identify the rows";
    } catch (const EUpdaterError& error) {
      EXPECT_STREQ(error.what(),
                   "Tabela PRECOS: a chave (EMP) nao identifica os registros; o master tem mais de "
                   "um com EMP=1.");
    }
    // PRECOS starts empty in each target and must stay empty after the refusal.
    EXPECT_EQ(Select(t.get(), "select count(*) from precos"), Lines{"0"});
  }
}

}  // namespace
