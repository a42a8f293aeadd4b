/*
 * Shared helpers for the benchmarks. TScratch makes a private temporary folder with mkdtemp and
 * deletes it recursively when it is destroyed. GeneratedSchema builds Firebird DDL text whose PSQL
 * sits between SET TERM lines that isql understands, and CreateDatabase feeds any such text to
 * isql-fb inside one CREATE DATABASE script. The rest covers opening connections, wall-clock and
 * per-thread CPU timing, and a file of repeatable random bytes. A failure to create the folder or
 * a database ends the process with exit code 1 instead of throwing.
 */
#include "BenchSupport.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "platform/Platform.h"

namespace bench {

TScratch::TScratch() {
  // mkdtemp replaces the six trailing X's in place and creates the folder; pattern.data() is
  // writable since C++17.
  std::string pattern = (std::filesystem::temp_directory_path() / "qarn-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  // The trailing slash lets File() append a bare name, and File("") yields the folder itself.
  FPath = pattern + "/";
}

TScratch::~TScratch() {
  std::error_code ignored;  // leftovers in the temporary folder are harmless
  // The error_code overload keeps remove_all from throwing inside a destructor.
  std::filesystem::remove_all(FPath, ignored);
}

// Example with n = 100: 100 tables of ID plus C1..C19, 200 indices, and 20 views, procedures and
// triggers. With Older it gives 90 tables of ID plus C1..C15, one index each.
std::string GeneratedSchema(int n, const TSchemaShape& AShape) {
  const int tables = AShape.Older ? n - n / 10 : n;
  const int columns = AShape.Older ? 16 : 20;
  // A body that differs between the master and an older version of it.
  const std::string step = AShape.Older ? "0" : "1";
  std::string sql;
  for (int t = 0; t < tables; ++t) {
    std::string table = "T" + std::to_string(t);
    sql += "CREATE TABLE " + table + " (ID INTEGER NOT NULL PRIMARY KEY";
    for (int c = 1; c < columns; ++c) {
      // Types cycle by c % 5: C1 INTEGER, C2 NUMERIC, C3 TIMESTAMP, C4 BLOB, C5 VARCHAR(40), C6
      // INTEGER again. The routines below rely on this, since C5 is read into a VARCHAR and C6 is
      // incremented.
      const char* types[] = {"VARCHAR(40)", "INTEGER", "NUMERIC(15,2)", "TIMESTAMP", "BLOB SUB_TYPE TEXT"};
      sql += ", C" + std::to_string(c) + " " + types[c % 5];
    }
    sql += ");\n";
    sql += "CREATE INDEX IX_" + table + "_A ON " + table + " (C1);\n";
    if (!AShape.Older) sql += "CREATE INDEX IX_" + table + "_B ON " + table + " (C2, C3);\n";
  }
  // The ^ terminator stops isql from splitting PSQL bodies at their inner semicolons; the final
  // line switches back to ;.
  sql += "SET TERM ^ ;\n";
  // The i < tables bound keeps every view, procedure and trigger on a table that this text
  // creates.
  for (int i = 0; i < n / 5 && i < tables; ++i) {
    std::string table = "T" + std::to_string(i);
    sql += "CREATE VIEW V" + std::to_string(i) + " AS SELECT ID, C1 FROM " + table + "^\n";
    sql += "CREATE PROCEDURE P" + std::to_string(i) + " (A INTEGER) RETURNS (B INTEGER) AS BEGIN B = A + " + step +
           "; SUSPEND; END^\n";
    sql += "CREATE TRIGGER TR" + std::to_string(i) + " FOR " + table + " BEFORE INSERT AS BEGIN NEW.C2 = " + step +
           "; END^\n";
  }
  // With RoutinesPerTable false the condition fails at once and the loop adds nothing.
  for (int t = 0; AShape.RoutinesPerTable && t < tables; ++t) {
    std::string table = "T" + std::to_string(t), id = std::to_string(t);
    sql += "CREATE PROCEDURE PT" + id + " (A INTEGER) RETURNS (B INTEGER, S VARCHAR(40)) AS\nBEGIN\n" +
           "  FOR SELECT ID, C5 FROM " + table + " WHERE C1 = :A + " + step + " INTO :B, :S DO\n" +
           "  BEGIN\n    S = COALESCE(S, '') || '-';\n    SUSPEND;\n  END\nEND^\n";
    sql += "CREATE TRIGGER TRU" + id + " FOR " + table + " BEFORE UPDATE AS\nBEGIN\n" +
           "  IF (NEW.C1 IS NULL) THEN NEW.C1 = " + step + ";\n  NEW.C6 = COALESCE(OLD.C6, 0) + 1;\nEND^\n";
  }
  return sql + "SET TERM ; ^\n";
}

void CreateDatabase(const std::string& path, const std::string& sql) {
  // The script is written next to the database, so it lands in the same scratch folder.
  std::string input = path + ".sql";
  // One transaction for the whole schema: a commit per statement, each a disk sync, would take
  // minutes for the larger schemas.
  std::ofstream(input) << "CREATE DATABASE '" << path << "' USER 'SYSDBA' DEFAULT CHARACTER SET WIN1252;\n"
                       << "SET AUTODDL OFF;\n" << sql << "\nCOMMIT;\n";
  // isql's -b stops at the first error, so any failing statement gives a nonzero exit code. An
  // empty sql still creates an empty database.
  auto result = platform::RunProcess("isql-fb", {"-q", "-b", "-user", "SYSDBA", "-i", input}, {});
  // The script is removed before the result is checked, so it is gone on failure too.
  std::remove(input.c_str());
  if (!result.Started || result.ExitCode != 0) {
    std::fprintf(stderr, "isql could not create %s\n", path.c_str());
    std::exit(1);
  }
}

std::unique_ptr<fb::TFbConnection> Open(const std::string& name, const std::string& password) {
  auto connection = std::make_unique<fb::TFbConnection>();
  connection->SetDatabaseName(name);
  // Assigning replaces every parameter. The default empty password gives "password=", which suits
  // an embedded file.
  connection->Params() = {"user_name=SYSDBA", "password=" + password, "lc_ctype=UTF8"};
  connection->Open();
  return connection;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double ThreadCpuSeconds() {
  rusage usage{};
  // RUSAGE_THREAD counts only the calling thread, so work done on other threads is not included.
  getrusage(RUSAGE_THREAD, &usage);
  auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void MakeRandomFile(const std::string& path, size_t megabytes) {
  // The fixed seed 7 makes every call write the same bytes.
  std::mt19937_64 random(7);
  std::vector<uint64_t> block(1 << 17);  // 1 MiB
  std::ofstream file(path, std::ios::binary);
  for (size_t i = 0; i < megabytes; ++i) {
    for (auto& word : block) word = random();
    // Each pass writes 131072 words of 8 bytes, which is 1048576 bytes.
    file.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
  }
}

}  // namespace bench
