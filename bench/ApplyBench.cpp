// A whole update (BuildScript, ExecuteScript, then VerifyResult: the target read back) from a
// generated master of N tables, into an empty target and into an older one, through a private Firebird server with forced writes on
// (Firebird's default) behind a relay that holds every chunk D ms each way; or embedded, on the
// files themselves. Two masters: the benchmark schema, and the same with a procedure and a
// trigger on every table. Beside them, on the same master and the same link, Firebird's own two
// ways to make a schema: isql-fb -i of the master's isql-fb -x extract into an empty database,
// and a metadata-only gbak backup of the master restored into a new one (by the server's service
// manager through the relay; by gbak itself embedded). Each update twice: the PSQL blocks through
// isql, and in batches through the client library.
// Usage: bench_apply [--no-isql] [N:D ...]   (D in ms, or "e" for embedded; default 100:0 100:5 500:5)

#include <fcntl.h>
#include <unistd.h>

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
const int kEmbedded = -1;  // a run's delay for the files opened embedded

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

// Where the databases are reached: through the server and the relay, or embedded.
struct TLink {
  testsupport::TTcpRelay* Relay = nullptr;  // null: embedded
  std::string Name(const std::string& APath) const {
    return Relay ? "127.0.0.1/" + std::to_string(Relay->Port()) + ":" + APath : APath;
  }
  int RoundTrips() const { return Relay ? Relay->RoundTrips() : 0; }
  void Reset() const {
    if (Relay) Relay->ResetCounters();
  }
};

// APsqlInBatches: the PSQL blocks in batches through the client library, else through isql.
TFigure Update(const std::string& master, const std::string& target, const std::string& folder, const TLink& link,
               bool APsqlInBatches) {
  auto m = bench::Open(link.Name(master), link.Relay ? kPassword : "");
  auto t = bench::Open(link.Name(target), link.Relay ? kPassword : "");
  TDBStructureUpdater engine(m.get(), t.get());
  engine.SetExecutableFolder(folder);
  engine.SetPsqlInBatches(APsqlInBatches);
  engine.SetIsqlLogin({"SYSDBA", kPassword});
  // The seconds and round trips of each phase, from its first report to the next phase's.
  std::vector<std::pair<TUpdatePhase, std::pair<double, int>>> phases;
  auto start = std::chrono::steady_clock::now();
  engine.SetOnStage([&](TUpdatePhase APhase, const std::string&, int, int) {
    if (phases.empty() || phases.back().first != APhase)
      phases.push_back({APhase, {bench::SecondsSince(start), link.RoundTrips()}});
  });
  long long before = NextTransaction(*t);
  link.Reset();
  start = std::chrono::steady_clock::now();
  TStringList script;
  engine.BuildScript(&script);
  engine.ExecuteScript(&script);
  const auto statements = fb::TFbStatement::ExecutionCount();
  engine.VerifyResult();
  const auto verifyStatements = fb::TFbStatement::ExecutionCount() - statements;
  TFigure figure{bench::SecondsSince(start), link.RoundTrips(), engine.ErrorsList().Count() == 0, "", 0,
                 verifyStatements};
  // Less the two of the counter's own readings.
  figure.Transactions = NextTransaction(*t) - before - 2;
  // Each phase's share, summed over its stretches (the script's DDL and PSQL runs alternate).
  static const char* const kNames[] = {"compare", "backup", "DDL", "PSQL", "sync", "verify"};
  constexpr int kPhases = 6;
  double seconds[kPhases] = {};
  int trips[kPhases] = {};
  phases.insert(phases.begin(), {TUpdatePhase::Comparing, {0.0, 0}});
  for (size_t i = 0; i < phases.size(); ++i) {
    auto [endSeconds, endTrips] = i + 1 < phases.size() ? phases[i + 1].second : std::pair{figure.Seconds, figure.RoundTrips};
    seconds[static_cast<int>(phases[i].first)] += endSeconds - phases[i].second.first;
    trips[static_cast<int>(phases[i].first)] += endTrips - phases[i].second.second;
  }
  for (int p = 0; p < kPhases; ++p) {
    if (seconds[p] == 0 && trips[p] == 0) continue;
    char text[96];
    std::snprintf(text, sizeof(text), "%s%s %.1f s/%d", figure.Phases.empty() ? "" : ", ", kNames[p], seconds[p], trips[p]);
    figure.Phases += text;
  }
  return figure;
}

// What one synchronous 4 KB write takes on the disk under the scratch folder, in milliseconds:
// with forced writes on, the server writes each page so, and a new table costs a few dozen.
double SyncWriteMilliseconds() {
  bench::TScratch scratch;
  const std::string path = scratch.File("sync.bin");
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_DSYNC, 0600);
  if (file < 0) return 0;
  char page[4096] = {};
  const int writes = 200;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < writes; ++i)
    if (pwrite(file, page, sizeof(page), static_cast<off_t>(i) * 4096) != static_cast<ssize_t>(sizeof(page))) break;
  const double seconds = bench::SecondsSince(start);
  close(file);
  return seconds * 1000 / writes;
}

TFigure Tool(const std::string& program, const std::vector<std::string>& arguments, const TLink& link) {
  link.Reset();
  auto start = std::chrono::steady_clock::now();
  auto result = platform::RunProcess(program, arguments, {{"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", kPassword}});
  return {bench::SecondsSince(start), link.RoundTrips(), result.Started && result.ExitCode == 0, "", 0};
}

void Measure(int n, int delay, bool routines, bool withIsql, testsupport::TFirebirdServer& server) {
  bench::TScratch scratch;
  std::string master = scratch.File("master.fdb"), viaIsql = scratch.File("isql.fdb"),
              extract = scratch.File("extract.sql"), backup = scratch.File("meta.fbk"),
              restored = scratch.File("restored.fdb");
  bench::CreateDatabase(master, bench::GeneratedSchema(n, {routines, false}));
  // An empty and an older target for each way of sending the PSQL blocks.
  std::string empty[2], older[2];
  for (int path = 0; path < 2; ++path) {
    empty[path] = scratch.File("empty" + std::to_string(path) + ".fdb");
    older[path] = scratch.File("older" + std::to_string(path) + ".fdb");
    bench::CreateDatabase(empty[path], "");
    bench::CreateDatabase(older[path], bench::GeneratedSchema(n, {routines, true}));
  }
  bench::CreateDatabase(viaIsql, "");
  platform::RunProcess("isql-fb", {"-x", "-user", "SYSDBA", "-o", extract, master}, {});
  platform::RunProcess("gbak", {"-b", "-m", "-user", "SYSDBA", master, backup}, {});
  std::unique_ptr<testsupport::TTcpRelay> relay;
  if (delay != kEmbedded)
    relay = std::make_unique<testsupport::TTcpRelay>(static_cast<unsigned>(server.Port()), std::chrono::milliseconds(delay));
  TLink link{relay.get()};

  TFigure intoEmpty[2], intoOlder[2];
  for (int path = 0; path < 2; ++path) {
    intoEmpty[path] = Update(master, empty[path], scratch.File(""), link, path == 1);
    intoOlder[path] = Update(master, older[path], scratch.File(""), link, path == 1);
  }
  TFigure isql;
  if (withIsql) isql = Tool("isql-fb", {"-q", "-i", extract, link.Name(viaIsql)}, link);
  // Through a server the restore runs inside it (its service manager): the way a DBA makes a
  // schema fast.
  TFigure gbak = relay ? Tool("gbak", {"-c", "-se", "127.0.0.1/" + std::to_string(relay->Port()) + ":service_mgr",
                                       backup, restored},
                              link)
                       : Tool("gbak", {"-c", backup, restored}, link);
  char where[32];
  if (relay)
    std::snprintf(where, sizeof(where), "D=%d ms", delay);
  else
    std::snprintf(where, sizeof(where), "embedded");
  auto line = [&](const char* AWhat, const TFigure& AFigure) {
    std::printf("  N=%-4d %-9s %-9s %-28s %7.2f s (x%.1f gbak) %6d round trips %5lld transactions%s (%s; verify %llu statements)\n", n,
                where, routines ? "routines" : "plain", AWhat, AFigure.Seconds, AFigure.Seconds / gbak.Seconds,
                AFigure.RoundTrips, AFigure.Transactions, AFigure.Ok ? "" : " (with failures)", AFigure.Phases.c_str(),
                AFigure.VerifyStatements);
  };
  line("into empty, PSQL via isql", intoEmpty[0]);
  line("into empty, PSQL in batches", intoEmpty[1]);
  line("into older, PSQL via isql", intoOlder[0]);
  line("into older, PSQL in batches", intoOlder[1]);
  std::printf("  N=%-4d %-9s %-9s references: gbak -c%s %6.2f s %6d round trips%s", n, where, routines ? "routines" : "plain",
              relay ? " -se" : "", gbak.Seconds, gbak.RoundTrips, gbak.Ok ? "" : " (failed)");
  if (withIsql)
    std::printf(" | isql -i of the extract %7.2f s %6d round trips%s", isql.Seconds, isql.RoundTrips,
                isql.Ok ? "" : " (failed)");
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<int, int>> runs;
  bool withIsql = true;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--no-isql") {
      withIsql = false;
      continue;
    }
    size_t colon = arg.find(':');
    std::string delay = colon == std::string::npos ? "0" : arg.substr(colon + 1);
    runs.emplace_back(std::stoi(arg.substr(0, colon)), delay == "e" ? kEmbedded : std::stoi(delay));
  }
  if (runs.empty()) runs = {{100, 0}, {100, 5}, {500, 5}};
  testsupport::TFirebirdServer server(kPassword);
  if (!server.Running()) {
    std::fprintf(stderr, "no Firebird server: %s\n", server.Problem().c_str());
    return 1;
  }
  std::printf("A whole update, forced writes on, through a relay adding D ms each way or embedded\n");
  for (const auto& [n, delay] : runs) {
    std::printf("  (a synchronous 4 KB write takes %.2f ms now)\n", SyncWriteMilliseconds());
    for (bool routines : {false, true}) Measure(n, delay, routines, withIsql, server);
  }
}
