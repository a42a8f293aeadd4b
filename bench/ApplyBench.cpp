// A whole update of an empty target from a generated master of N tables (BuildScript, then
// ExecuteScript, then VerifyResult: the target read back), through a private Firebird server with
// forced writes on (Firebird's default) behind a relay that holds every chunk D ms each way; beside
// it, on the same master and the same link, Firebird's own two ways to make a schema: isql-fb -i of
// the master's isql-fb -x extract into an empty database, and a metadata-only gbak backup of the
// master restored into a new one by the server's service manager.
// Usage: bench_apply [N:D ...]   (default 100:0 100:5 500:5)

#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FirebirdServer.h"
#include "TcpRelay.h"
#include "TFbStatement.h"
#include "TempDatabase.h"
#include "UDBStructureUpdater.h"
#include "platform/Platform.h"

namespace {

const char* const kPassword = "bench";

struct TFigure {
  double Seconds = 0;
  int RoundTrips = 0;
  bool Ok = true;
  std::string Phases;  // how the time went, phase by phase
  long long Transactions = 0;  // started on the target: each committed one is a disk sync there
  unsigned long long VerifyStatements = 0;  // what reading the target back sent
};

// The target's transaction counter: how many transactions were started on it so far.
long long NextTransaction(fb::TFbConnection& ATarget) {
  return std::stoll(
      testsupport::SelectRows(ATarget, "SELECT MON$NEXT_TRANSACTION FROM MON$DATABASE").at(0));
}

TFigure Update(const std::string& master, const std::string& target, const std::string& folder,
               testsupport::TTcpRelay& relay) {
  auto m = bench::Open(master, kPassword);
  auto t = bench::Open(target, kPassword);
  TDBStructureUpdater engine(m.get(), t.get());
  engine.SetExecutableFolder(folder);
  engine.SetIsqlLogin({"SYSDBA", kPassword});
  // The seconds and round trips of each phase, from its first report to the next phase's.
  std::vector<std::pair<TUpdatePhase, std::pair<double, int>>> phases;
  auto start = std::chrono::steady_clock::now();
  engine.SetOnStage([&](TUpdatePhase APhase, const std::string&, int, int) {
    if (phases.empty() || phases.back().first != APhase)
      phases.push_back({APhase, {bench::SecondsSince(start), relay.RoundTrips()}});
  });
  long long before = NextTransaction(*t);
  relay.ResetCounters();
  TStringList script;
  engine.BuildScript(&script);
  engine.ExecuteScript(&script);
  const auto statements = fb::TFbStatement::ExecutionCount();
  engine.VerifyResult();
  const auto verifyStatements = fb::TFbStatement::ExecutionCount() - statements;
  TFigure figure{bench::SecondsSince(start), relay.RoundTrips(), engine.ErrorsList().Count() == 0, "", 0,
                 verifyStatements};
  // Less the two of the counter's own readings.
  figure.Transactions = NextTransaction(*t) - before - 2;
  static const char* const kNames[] = {"compare", "backup", "DDL", "PSQL", "sync", "verify"};
  for (size_t i = 0; i < phases.size(); ++i) {
    auto [seconds, trips] = phases[i].second;
    auto [endSeconds, endTrips] = i + 1 < phases.size() ? phases[i + 1].second : std::pair{figure.Seconds, figure.RoundTrips};
    char text[96];
    std::snprintf(text, sizeof(text), "%s%s %.1f s/%d", i ? ", " : "", kNames[static_cast<int>(phases[i].first)],
                  endSeconds - seconds, endTrips - trips);
    figure.Phases += text;
  }
  return figure;
}

TFigure Tool(const std::string& program, const std::vector<std::string>& arguments, testsupport::TTcpRelay& relay) {
  relay.ResetCounters();
  auto start = std::chrono::steady_clock::now();
  auto result = platform::RunProcess(program, arguments, {{"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", kPassword}});
  return {bench::SecondsSince(start), relay.RoundTrips(), result.Started && result.ExitCode == 0, "", 0};
}

void Measure(int n, int delay, testsupport::TFirebirdServer& server) {
  bench::TScratch scratch;
  std::string master = scratch.File("master.fdb"), empty = scratch.File("empty.fdb"),
              viaIsql = scratch.File("isql.fdb"), extract = scratch.File("extract.sql"),
              backup = scratch.File("meta.fbk"), restored = scratch.File("restored.fdb");
  bench::CreateDatabase(master, bench::GeneratedSchema(n));
  bench::CreateDatabase(empty, "");
  bench::CreateDatabase(viaIsql, "");
  platform::RunProcess("isql-fb", {"-x", "-user", "SYSDBA", "-o", extract, master}, {});
  platform::RunProcess("gbak", {"-b", "-m", "-user", "SYSDBA", master, backup}, {});
  testsupport::TTcpRelay relay(static_cast<unsigned>(server.Port()), std::chrono::milliseconds(delay));
  auto name = [&](const std::string& path) { return "127.0.0.1/" + std::to_string(relay.Port()) + ":" + path; };

  TFigure update = Update(name(master), name(empty), scratch.File(""), relay);
  TFigure isql = Tool("isql-fb", {"-q", "-i", extract, name(viaIsql)}, relay);
  // The restore runs inside the server (its service manager): the way a DBA makes a schema fast.
  TFigure gbak = Tool("gbak", {"-c", "-se", "127.0.0.1/" + std::to_string(relay.Port()) + ":service_mgr", backup,
                               restored},
                      relay);
  std::printf("  N=%-4d D=%d ms  update %7.2f s %6d round trips %5lld transactions%s (%s; verify %llu statements) | isql -i of "
              "the extract %7.2f s %6d round trips%s | gbak -c %6.2f s %6d round trips%s\n",
              n, delay, update.Seconds, update.RoundTrips, update.Transactions, update.Ok ? "" : " (with failures)",
              update.Phases.c_str(), update.VerifyStatements,
              isql.Seconds, isql.RoundTrips, isql.Ok ? "" : " (failed)", gbak.Seconds, gbak.RoundTrips,
              gbak.Ok ? "" : " (failed)");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<int, int>> runs;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    size_t colon = arg.find(':');
    runs.emplace_back(std::stoi(arg.substr(0, colon)), colon == std::string::npos ? 0 : std::stoi(arg.substr(colon + 1)));
  }
  if (runs.empty()) runs = {{100, 0}, {100, 5}, {500, 5}};
  testsupport::TFirebirdServer server(kPassword);
  if (!server.Running()) {
    std::fprintf(stderr, "no Firebird server: %s\n", server.Problem().c_str());
    return 1;
  }
  std::printf("A whole update into an empty target, forced writes on, through a relay adding D ms each way\n");
  for (const auto& [n, delay] : runs) Measure(n, delay, server);
}
