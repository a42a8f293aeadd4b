// SyncData of R rows (integer key, VARCHAR, NUMERIC, TIMESTAMP, text BLOB of a few hundred
// bytes) into an empty target, then again into the now identical target, beside the raw rate (the same rows read the same way and written with one prepared
// INSERT in one transaction): embedded, and through a private Firebird server behind a relay
// that holds every chunk D ms each way.
// Usage: bench_sync [ROWS]   (default 20000)

#include <cstdio>
#include <string>

#include "BenchSupport.h"
#include "FirebirdServer.h"
#include "TFbStatement.h"
#include "TFbTransaction.h"
#include "TcpRelay.h"
#include "UDBStructureUpdater.h"

namespace {

const char* const kPassword = "bench";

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

using TOpen = std::function<std::unique_ptr<fb::TFbConnection>(const std::string&)>;

double Sync(const TOpen& open, const std::string& masterPath, const std::string& targetPath) {
  auto master = open(masterPath);
  auto target = open(targetPath);
  TDBStructureUpdater engine(master.get(), target.get());
  TStringList tables{"ROWS_T"};
  auto start = std::chrono::steady_clock::now();
  engine.SyncData(&tables);
  return bench::SecondsSince(start);
}

double RawInsert(const TOpen& open, const std::string& masterPath, const std::string& targetPath) {
  auto master = open(masterPath);
  auto target = open(targetPath);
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

// The raw INSERT pays a round trip per row: over a slow link it is left out.
void Measure(const char* label, const TOpen& open, bench::TScratch& scratch, const std::string& master,
             int rows, testsupport::TTcpRelay* relay, bool withRaw) {
  static int made = 0;
  std::string target = scratch.File("target" + std::to_string(++made) + ".fdb");
  std::string raw = scratch.File("raw" + std::to_string(made) + ".fdb");
  bench::CreateDatabase(target, kTable);
  bench::CreateDatabase(raw, kTable);
  if (relay) relay->ResetCounters();
  double sync = Sync(open, master, target);
  int syncTrips = relay ? relay->RoundTrips() : 0;
  // The same rows again: the target is identical now, so nothing is to be written.
  if (relay) relay->ResetCounters();
  double again = Sync(open, master, target);
  int againTrips = relay ? relay->RoundTrips() : 0;
  std::printf("  %-18s sync %7.2f s %8.0f rows/s %6d round trips | again %7.2f s %6d round trips", label, sync,
              rows / sync, syncTrips, again, againTrips);
  if (withRaw) {
    if (relay) relay->ResetCounters();
    double plain = RawInsert(open, master, raw);
    int rawTrips = relay ? relay->RoundTrips() : 0;
    std::printf(" | raw INSERT %7.2f s %8.0f rows/s %6d round trips", plain, rows / plain, rawTrips);
  }
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int rows = argc > 1 ? std::stoi(argv[1]) : 20000;
  bench::TScratch scratch;
  std::string master = scratch.File("master.fdb");
  bench::CreateDatabase(master, Fill(rows));
  std::printf("rows %d\n", rows);
  Measure("embedded", [](const std::string& path) { return bench::Open(path); }, scratch, master, rows,
          nullptr, true);
  testsupport::TFirebirdServer server(kPassword);
  if (!server.Running()) {
    std::fprintf(stderr, "no Firebird server: %s\n", server.Problem().c_str());
    return 1;
  }
  for (int delay : {0, 5}) {
    testsupport::TTcpRelay relay(static_cast<unsigned>(server.Port()), std::chrono::milliseconds(delay));
    auto open = [&](const std::string& path) {
      auto connection = std::make_unique<fb::TFbConnection>();
      connection->SetDatabaseName("127.0.0.1/" + std::to_string(relay.Port()) + ":" + path);
      connection->Params() = {"user_name=SYSDBA", std::string("password=") + kPassword, "lc_ctype=UTF8"};
      connection->Open();
      return connection;
    };
    std::string label = "server, D=" + std::to_string(delay) + " ms";
    Measure(label.c_str(), open, scratch, master, rows, &relay, delay == 0);
  }
}
