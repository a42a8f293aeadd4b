// SyncData of R rows (integer key, VARCHAR, NUMERIC, TIMESTAMP, text BLOB of a few hundred
// bytes) into an empty target and into a full one, beside the raw rate: the same rows read
// the same way and written with one prepared INSERT in one transaction.
// Usage: bench_sync [ROWS]   (default 100000)

#include <cstdio>
#include <string>

#include "BenchSupport.h"
#include "TFbStatement.h"
#include "TFbTransaction.h"
#include "UDBStructureUpdater.h"

namespace {

const char* kTable =
    "CREATE TABLE ROWS_T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(60), AMOUNT NUMERIC(15,2),\n"
    "  STAMP TIMESTAMP, NOTES BLOB SUB_TYPE TEXT);\n";

std::string Fill(int rows) {
  return std::string(kTable) +
         "SET TERM ^ ;\nEXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + std::to_string(rows) +
         ") DO BEGIN INSERT INTO ROWS_T VALUES (:I, 'name ' || :I, :I * 1.25, "
         "DATEADD(:I SECOND TO TIMESTAMP '2024-01-01 00:00:00'), "
         "LPAD('', 300, 'note ' || :I || ' ')); I = I + 1; END END^\nSET TERM ; ^\n";
}

double Sync(const std::string& masterPath, const std::string& targetPath) {
  auto master = bench::Open(masterPath);
  auto target = bench::Open(targetPath);
  TDBStructureUpdater engine(master.get(), target.get());
  TStringList tables{"ROWS_T"};
  auto start = std::chrono::steady_clock::now();
  engine.SyncData(&tables);
  return bench::SecondsSince(start);
}

double RawInsert(const std::string& masterPath, const std::string& targetPath) {
  auto master = bench::Open(masterPath);
  auto target = bench::Open(targetPath);
  auto start = std::chrono::steady_clock::now();
  fb::TFbTransaction read, write;
  read.SetDefaultDatabase(master.get());
  write.SetDefaultDatabase(target.get());
  read.StartTransaction();
  write.StartTransaction();
  fb::TFbStatement select, insert;
  select.SetDatabase(master.get());
  select.SetTransaction(&read);
  select.SetSQL("SELECT ID, NAME, AMOUNT, STAMP, NOTES FROM ROWS_T");
  insert.SetDatabase(target.get());
  insert.SetTransaction(&write);
  insert.SetSQL("INSERT INTO ROWS_T (ID, NAME, AMOUNT, STAMP, NOTES) VALUES (:ID, :NAME, :AMOUNT, :STAMP, :NOTES)");
  const char* columns[] = {"ID", "NAME", "AMOUNT", "STAMP", "NOTES"};
  for (select.ExecQuery(); !select.Eof(); select.Next()) {
    insert.Close();
    for (const char* column : columns) insert.SetParam(column, select.FieldByName(column));
    insert.ExecQuery();
  }
  write.Commit();
  select.Close();
  read.Commit();
  return bench::SecondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
  int rows = argc > 1 ? std::stoi(argv[1]) : 100000;
  bench::TScratch scratch;
  std::string master = scratch.File("master.fdb"), target = scratch.File("target.fdb"),
              raw = scratch.File("raw.fdb");
  bench::CreateDatabase(master, Fill(rows));
  bench::CreateDatabase(target, kTable);
  bench::CreateDatabase(raw, kTable);
  double empty = Sync(master, target);
  double full = Sync(master, target);
  double plain = RawInsert(master, raw);
  std::printf("rows %d\n", rows);
  std::printf("  sync into empty target  %8.2f s  %9.0f rows/s\n", empty, rows / empty);
  std::printf("  sync into full target   %8.2f s  %9.0f rows/s\n", full, rows / full);
  std::printf("  raw prepared INSERT     %8.2f s  %9.0f rows/s\n", plain, rows / plain);
  std::printf("  sync/raw (empty target) %8.2f\n", (rows / empty) / (rows / plain));
}
