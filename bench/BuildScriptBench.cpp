// BuildScript over a generated master of N tables x 20 columns, N/5 views, procedures and
// triggers and 2N indices, against an empty target and an identical one: through a private
// Firebird server behind a relay that holds every chunk D ms each way (a link to a customer
// site), beside isql-fb -x of the same master through the same relay; and embedded, beside
// isql-fb -x of the same file.
// Usage: bench_build_script [N ...]   (default 100 500 1000; embedded at 300)

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FirebirdServer.h"
#include "TFbStatement.h"
#include "TcpRelay.h"
#include "UDBStructureUpdater.h"
#include "platform/Platform.h"

namespace {

// The same password starts the private server and reaches isql through ISC_PASSWORD.
const char* const kPassword = "bench";

struct TBuild {
  double Seconds;
  unsigned long long Statements;
  int RoundTrips;
  int Lines;
};

// Only BuildScript is timed. Statements come from the difference of a process-wide counter taken
// after both connections are open, and relay counters are reset first, so opening costs are left
// out.
TBuild Build(fb::TFbConnection& master, fb::TFbConnection& target, testsupport::TTcpRelay* relay) {
  TDBStructureUpdater engine(&master, &target);
  TStringList script;
  auto statements = fb::TFbStatement::ExecutionCount();
  if (relay) relay->ResetCounters();
  auto start = std::chrono::steady_clock::now();
  engine.BuildScript(&script);
  // Lines is the number of script lines produced: an identical target should give few, an empty
  // one the whole schema.
  return {bench::SecondsSince(start), fb::TFbStatement::ExecutionCount() - statements,
          relay ? relay->RoundTrips() : 0, script.Count()};
}

// Firebird's own catalog reader: the extract of the whole schema.
double IsqlExtract(const std::string& database, int* roundTrips, testsupport::TTcpRelay* relay) {
  if (relay) relay->ResetCounters();
  auto start = std::chrono::steady_clock::now();
  // Output goes to /dev/null, so only the catalog reading and the transfer are timed.
  auto result = platform::RunProcess("isql-fb", {"-x", "-user", "SYSDBA", "-o", "/dev/null", database},
                                     {{"ISC_PASSWORD", kPassword}});
  double seconds = bench::SecondsSince(start);
  // A failure is only reported; its time is still returned and printed.
  if (!result.Started || result.ExitCode != 0) std::fprintf(stderr, "isql -x failed on %s\n", database.c_str());
  if (roundTrips) *roundTrips = relay ? relay->RoundTrips() : 0;
  return seconds;
}

// These are the same parameters as bench::Open with kPassword, for names that go through the
// server.
std::unique_ptr<fb::TFbConnection> OpenRemote(const std::string& name) {
  auto connection = std::make_unique<fb::TFbConnection>();
  connection->SetDatabaseName(name);
  connection->Params() = {"user_name=SYSDBA", std::string("password=") + kPassword, "lc_ctype=UTF8"};
  connection->Open();
  return connection;
}

void Remote(int n, testsupport::TFirebirdServer& server) {
  bench::TScratch scratch;
  std::string master = scratch.File("master.fdb"), empty = scratch.File("empty.fdb"),
              same = scratch.File("same.fdb");
  // The databases are created as embedded files in the scratch folder and then reached through the
  // running server by path.
  bench::CreateDatabase(master, bench::GeneratedSchema(n));
  bench::CreateDatabase(empty, "");
  // A byte copy of the master gives a target with the identical schema.
  std::filesystem::copy_file(master, same);
  for (int delay : {0, 1, 5}) {
    // Each delay (0, 1 and 5 ms) gets a fresh relay in front of the same server port.
    testsupport::TTcpRelay relay(static_cast<unsigned>(server.Port()), std::chrono::milliseconds(delay));
    auto name = [&](const std::string& path) {
      // This is the Firebird remote name "host/port:path", pointing at the relay's port instead of
      // the server's.
      return "127.0.0.1/" + std::to_string(relay.Port()) + ":" + path;
    };
    for (const auto& [label, target] : {std::pair{"empty", empty}, std::pair{"identical", same}}) {
      // Fresh connections for each target keep one run's cached state out of the next.
      auto m = OpenRemote(name(master));
      auto t = OpenRemote(name(target));
      TBuild build = Build(*m, *t, &relay);
      std::printf("  N=%-5d D=%d ms  %-9s BuildScript %7.2f s  %4llu statements  %5d round trips  %6d lines\n",
                  n, delay, label, build.Seconds, build.Statements, build.RoundTrips, build.Lines);
    }
    int trips = 0;
    double extract = IsqlExtract(name(master), &trips, &relay);
    std::printf("  N=%-5d D=%d ms  isql-fb -x of the master  %7.2f s  %5d round trips\n", n, delay, extract, trips);
    // Flushing shows each row as it finishes, since large N runs can be long.
    std::fflush(stdout);
  }
}

void Local(int n) {
  bench::TScratch scratch;
  std::string master = scratch.File("master.fdb"), empty = scratch.File("empty.fdb"),
              same = scratch.File("same.fdb");
  bench::CreateDatabase(master, bench::GeneratedSchema(n));
  bench::CreateDatabase(empty, "");
  std::filesystem::copy_file(master, same);
  for (const auto& [label, target] : {std::pair{"empty", empty}, std::pair{"identical", same}}) {
    auto m = bench::Open(master);
    auto t = bench::Open(target);
    // No relay means Build reports 0 round trips, which this line does not print.
    TBuild build = Build(*m, *t, nullptr);
    std::printf("  N=%-5d embedded  %-9s BuildScript %7.2f s  %4llu statements  %6d lines\n", n, label,
                build.Seconds, build.Statements, build.Lines);
  }
  std::printf("  N=%-5d embedded  isql-fb -x of the master  %7.2f s\n", n, IsqlExtract(master, nullptr, nullptr));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  // std::stoi throws on an argument that is not a number.
  for (int i = 1; i < argc; ++i) sizes.push_back(std::stoi(argv[i]));
  if (sizes.empty()) sizes = {100, 500, 1000};
  std::printf("Embedded\n");
  // The embedded run comes before the server starts, so it needs no server.
  Local(300);
  testsupport::TFirebirdServer server(kPassword);
  // Without a server only the embedded figures are printed, and the exit code is 1.
  if (!server.Running()) {
    std::fprintf(stderr, "no Firebird server: %s\n", server.Problem().c_str());
    return 1;
  }
  std::printf("Through a Firebird server on 127.0.0.1 and a relay adding D ms each way\n");
  for (int n : sizes) Remote(n, server);
}
