// qarn-update fleet over N older targets (default 200) on a private Firebird server behind a
// relay that holds every chunk D ms each way (default 5): --jobs 1, 4 and 8, beside N separate
// "qarn-update update" runs, one after the other. The master sits behind a relay of its own,
// whose round trips are the master's share of each run. Each round gets fresh copies of one
// older target file. Neither takes backups (--no-backup): bench_backup measures those.
// Usage: bench_fleet [TARGETS] [ONE_WAY_MS]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FirebirdServer.h"
#include "Fixtures.h"
#include "TcpRelay.h"
#include "platform/Platform.h"

namespace {

const char* const kPassword = "bench";

// 20 tables of 10 columns with an index each, 5 views, 5 procedures, 5 triggers and a
// reference table of 100 rows. The older target lacks a column in 5 tables, a view, 2
// procedures, a trigger and half of the reference rows.
std::string Schema(bool AOlder) {
  std::string sql;
  for (int t = 0; t < 20; ++t) {
    std::string table = "T" + std::to_string(t);
    sql += "CREATE TABLE " + table + " (ID INTEGER NOT NULL PRIMARY KEY";
    int columns = AOlder && t < 5 ? 8 : 9;
    for (int c = 1; c <= columns; ++c) {
      const char* types[] = {"VARCHAR(40)", "INTEGER", "NUMERIC(15,2)", "TIMESTAMP"};
      sql += ", C" + std::to_string(c) + " " + types[c % 4];
    }
    sql += ");\nCREATE INDEX IX_" + table + " ON " + table + " (C1);\n";
  }
  sql += "CREATE TABLE REF (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40));\n";
  for (int r = 1; r <= (AOlder ? 50 : 100); ++r)
    sql += "INSERT INTO REF VALUES (" + std::to_string(r) + ", 'referencia " + std::to_string(r) +
           "');\n";
  sql += "SET TERM ^ ;\n";
  for (int i = 0; i < 5; ++i) {
    std::string n = std::to_string(i);
    if (!(AOlder && i == 4)) sql += "CREATE VIEW V" + n + " AS SELECT ID, C1 FROM T" + n + "^\n";
    if (!(AOlder && i >= 3))
      sql += "CREATE PROCEDURE P" + n + " (A INTEGER) RETURNS (B INTEGER) AS BEGIN B = A + " + n +
             "; SUSPEND; END^\n";
    if (!(AOlder && i == 0))
      sql += "CREATE TRIGGER TR" + n + " FOR T" + n + " BEFORE INSERT AS BEGIN NEW.C2 = " + n +
             "; END^\n";
  }
  return sql + "SET TERM ; ^\n";
}

struct TRound {
  double Seconds = 0;
  int MasterRoundTrips = 0;
  long MasterStatements = -1;  // from the fleet's summary; -1 when not known
  int Failed = 0;
};

int Run(const std::vector<std::string>& AArguments) {
  std::vector<std::string> store = {QARN_UPDATE_BIN};
  store.insert(store.end(), AArguments.begin(), AArguments.end());
  std::string line;
  for (const auto& argument : store) line += "'" + argument + "' ";
  return WEXITSTATUS(std::system((line + "> /dev/null 2>&1").c_str()));
}

// Fresh copies of the older target in a folder of their own, and their server names.
std::vector<std::string> CopyTargets(const bench::TScratch& AScratch, const std::string& AOlder,
                                     int ACount, const std::string& AFolder, unsigned APort) {
  std::filesystem::create_directories(AScratch.File(AFolder));
  std::vector<std::string> names;
  for (int i = 0; i < ACount; ++i) {
    std::string path = AScratch.File(AFolder + "/t" + std::to_string(i) + ".fdb");
    std::filesystem::copy_file(AOlder, path);
    names.push_back("127.0.0.1/" + std::to_string(APort) + ":" + path);
  }
  return names;
}

long MasterStatements(const std::string& ASummary) {
  std::string text = testsupport::ReadFile(ASummary);
  size_t at = text.find("\"statements\": ");
  return at == std::string::npos ? -1 : std::atol(text.c_str() + at + 14);
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 200;
  const int delay = argc > 2 ? std::atoi(argv[2]) : 5;
  setenv("ISC_USER", "SYSDBA", 1);
  setenv("ISC_PASSWORD", kPassword, 1);
  bench::TScratch scratch;
  const std::string master = scratch.File("master.fdb"), older = scratch.File("older.fdb");
  bench::CreateDatabase(master, Schema(false));
  bench::CreateDatabase(older, Schema(true));
  const std::string settings = scratch.File("settings.ini");
  std::ofstream(settings) << "[DataSync]\nTables=REF\n";

  testsupport::TFirebirdServer server(kPassword);
  if (!server.Running()) {
    std::fprintf(stderr, "no Firebird server: %s\n", server.Problem().c_str());
    return 1;
  }
  testsupport::TTcpRelay masterRelay(static_cast<unsigned>(server.Port()),
                                     std::chrono::milliseconds(delay));
  testsupport::TTcpRelay targetRelay(static_cast<unsigned>(server.Port()),
                                     std::chrono::milliseconds(delay));
  const std::string masterName = "127.0.0.1/" + std::to_string(masterRelay.Port()) + ":" + master;
  std::printf("%d older targets, D = %d ms each way, master and targets through the relay\n", count,
              delay);
  std::fflush(stdout);

  auto fleet = [&](int jobs) {
    std::string folder = "jobs" + std::to_string(jobs);
    auto names = CopyTargets(scratch, older, count, folder, targetRelay.Port());
    std::string targets = scratch.File(folder + "/targets.txt");
    {
      std::ofstream file(targets);
      for (int i = 0; i < count; ++i)
        file << "t" << i << "\t" << names[static_cast<size_t>(i)] << "\n";
    }
    masterRelay.ResetCounters();
    auto start = std::chrono::steady_clock::now();
    int status =
        Run({"fleet", "--targets", targets, "--master", masterName, "--settings", settings,
             "--jobs", std::to_string(jobs), "--report", scratch.File(folder + "/report"),
             "--no-backup"});
    TRound round{bench::SecondsSince(start), masterRelay.RoundTrips(),
                 MasterStatements(scratch.File(folder + "/report/summary.json")),
                 status == 0 ? 0 : 1};
    std::filesystem::remove_all(scratch.File(folder));
    return round;
  };
  auto separate = [&]() {
    auto names = CopyTargets(scratch, older, count, "separate", targetRelay.Port());
    masterRelay.ResetCounters();
    TRound round;
    auto start = std::chrono::steady_clock::now();
    for (const auto& name : names)
      if (Run({"update", "--settings", settings, "--master", masterName, "--target", name,
               "--no-backup"}) != 0)
        ++round.Failed;
    round.Seconds = bench::SecondsSince(start);
    round.MasterRoundTrips = masterRelay.RoundTrips();
    std::filesystem::remove_all(scratch.File("separate"));
    return round;
  };

  TRound apart = separate();
  std::printf("  %d separate updates  %8.1f s  %6d master round trips  %d not clean\n", count,
              apart.Seconds, apart.MasterRoundTrips, apart.Failed);
  std::fflush(stdout);
  for (int jobs : {1, 4, 8}) {
    TRound round = fleet(jobs);
    std::printf(
        "  fleet --jobs %d      %8.1f s  %6d master round trips  %4ld master statements  x%.2f of "
        "separate"
        "  (1000 targets: %.1f min)%s\n",
        jobs, round.Seconds, round.MasterRoundTrips, round.MasterStatements,
        round.Seconds / apart.Seconds, round.Seconds * 1000 / count / 60,
        round.Failed ? "  NOT CLEAN" : "");
    std::fflush(stdout);
  }
}
