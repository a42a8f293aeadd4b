#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "TFbConnection.h"

namespace bench {

// A scratch folder for the benchmark's databases, removed at the end.
class TScratch {
 public:
  TScratch();
  ~TScratch();
  std::string File(const std::string& name) const { return FPath + name; }

 private:
  std::string FPath;
};

// What a generated schema holds beside its tables.
struct TSchemaShape {
  // A procedure reading each table and a trigger on it as well: a schema heavy in PSQL.
  bool RoutinesPerTable = false;
  // An older version of the same schema, as a customer's database lags behind its master: the
  // last tenth of the tables missing, each table without its last four columns and second
  // index, every procedure and trigger with another body.
  bool Older = false;
};

// A generated schema of N tables of 20 columns (a primary key, 2N indices), N/5 views,
// procedures and triggers: the shape of a product's master.
std::string GeneratedSchema(int n, const TSchemaShape& AShape = {});

// Creates an embedded database and runs SQL on it through isql; exits on failure.
void CreateDatabase(const std::string& path, const std::string& sql);
// An open connection as the update opens it (SYSDBA, UTF-8): to an embedded file, or with a
// password to a database name a server reaches.
std::unique_ptr<fb::TFbConnection> Open(const std::string& name, const std::string& password = "");

double SecondsSince(std::chrono::steady_clock::time_point start);

// CPU time (user + system) the calling thread has used so far, in seconds.
double ThreadCpuSeconds();

// A file of this many megabytes of random bytes, the same for every call.
void MakeRandomFile(const std::string& path, size_t megabytes);

}  // namespace bench
