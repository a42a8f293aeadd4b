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
  std::string pattern = (std::filesystem::temp_directory_path() / "qarn-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  FPath = pattern + "/";
}

TScratch::~TScratch() {
  std::error_code ignored;  // leftovers in the temporary folder are harmless
  std::filesystem::remove_all(FPath, ignored);
}

std::string GeneratedSchema(int n) {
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

void CreateDatabase(const std::string& path, const std::string& sql) {
  std::string input = path + ".sql";
  std::ofstream(input) << "CREATE DATABASE '" << path << "' USER 'SYSDBA' DEFAULT CHARACTER SET WIN1252;\n"
                       << sql << "\nCOMMIT;\n";
  auto result = platform::RunProcess("isql-fb", {"-q", "-b", "-user", "SYSDBA", "-i", input}, {});
  std::remove(input.c_str());
  if (!result.Started || result.ExitCode != 0) {
    std::fprintf(stderr, "isql could not create %s\n", path.c_str());
    std::exit(1);
  }
}

std::unique_ptr<fb::TFbConnection> Open(const std::string& path) {
  auto connection = std::make_unique<fb::TFbConnection>();
  connection->SetDatabaseName(path);
  connection->Params() = {"user_name=SYSDBA", "password=", "lc_ctype=UTF8"};
  connection->Open();
  return connection;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double ThreadCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void MakeRandomFile(const std::string& path, size_t megabytes) {
  std::mt19937_64 random(7);
  std::vector<uint64_t> block(1 << 17);  // 1 MiB
  std::ofstream file(path, std::ios::binary);
  for (size_t i = 0; i < megabytes; ++i) {
    for (auto& word : block) word = random();
    file.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
  }
}

}  // namespace bench
