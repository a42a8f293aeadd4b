// BuildScript over a generated master of N tables x 20 columns, N/5 views, procedures and
// triggers and 2N indices, against an empty target and an identical one.
// Usage: bench_build_script [N ...]   (default 100 500 1000)

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "TFbStatement.h"
#include "UDBStructureUpdater.h"

namespace {

std::string MasterSchema(int n) {
  std::string sql;
  for (int t = 0; t < n; ++t) {
    std::string table = "T" + std::to_string(t);
    sql += "CREATE TABLE " + table + " (ID INTEGER NOT NULL PRIMARY KEY";
    for (int c = 1; c < 20; ++c) {
      const char* types[] = {"VARCHAR(40)", "INTEGER", "NUMERIC(15,2)", "TIMESTAMP", "BLOB SUB_TYPE TEXT"};
      sql += ", C" + std::to_string(c) + " " + types[c % 5];
    }
    sql += ");\n";
    sql += "CREATE INDEX IX_" + table + "_A ON " + table + " (C1);\n";
    sql += "CREATE INDEX IX_" + table + "_B ON " + table + " (C2, C3);\n";
  }
  sql += "SET TERM ^ ;\n";
  for (int i = 0; i < n / 5; ++i) {
    std::string table = "T" + std::to_string(i);
    sql += "CREATE VIEW V" + std::to_string(i) + " AS SELECT ID, C1 FROM " + table + "^\n";
    sql += "CREATE PROCEDURE P" + std::to_string(i) +
           " (A INTEGER) RETURNS (B INTEGER) AS BEGIN B = A + 1; SUSPEND; END^\n";
    sql += "CREATE TRIGGER TR" + std::to_string(i) + " FOR " + table +
           " BEFORE INSERT AS BEGIN NEW.C2 = 1; END^\n";
  }
  return sql + "SET TERM ; ^\n";
}

void Measure(const char* label, const std::string& masterPath, const std::string& targetPath) {
  auto master = bench::Open(masterPath);
  auto target = bench::Open(targetPath);
  TDBStructureUpdater engine(master.get(), target.get());
  TStringList script;
  auto before = fb::TFbStatement::ExecutionCount();
  auto start = std::chrono::steady_clock::now();
  engine.BuildScript(&script);
  double seconds = bench::SecondsSince(start);
  std::printf("  %-10s %8.2f s  %8llu queries  %7d script lines\n", label, seconds,
              static_cast<unsigned long long>(fb::TFbStatement::ExecutionCount() - before),
              script.Count());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::stoi(argv[i]));
  if (sizes.empty()) sizes = {100, 500, 1000};
  for (int n : sizes) {
    bench::TScratch scratch;
    std::string master = scratch.File("master.fdb"), empty = scratch.File("empty.fdb"),
                same = scratch.File("same.fdb");
    bench::CreateDatabase(master, MasterSchema(n));
    bench::CreateDatabase(empty, "");
    std::filesystem::copy_file(master, same);
    std::printf("N = %d\n", n);
    Measure("empty", master, empty);
    Measure("identical", master, same);
  }
}
