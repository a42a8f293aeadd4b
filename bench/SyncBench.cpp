// SyncData of a reference table of R rows (an integer primary key, VARCHAR, NUMERIC, TIMESTAMP)
// into an empty target, again into the now identical target, and once more after 1 % of the
// target's rows were changed; each in a process of its own, whose peak RSS is read when it ends.
// Beside it, in the same run, Firebird's own ways to make the same rows: the PSQL loop that makes
// them inside the server (into a table like the target's), and gbak -c of a backup holding just
// that table. Embedded, and with --server also through a private Firebird server behind a relay
// that holds every chunk D ms each way (the round trips counted there).
// With --fleet N: a fleet of N targets, each the master with a different 1 % of its rows changed,
// updated by qarn-update fleet --jobs N (the master read once into a spool), beside N threads
// that each read the master again for their own target; the peak RSS of each in all.
// With --floors (embedded): what the engine and the client library cost without the sync, beside
// its phases: each side's rows read in key order inside the engine (a PSQL loop that only counts
// them, and once more packing 100 rows' values into each row of its result), every row of both
// sides fetched through the client library at once (two threads, as an identical re-sync reads
// them), the PSQL loop that makes the rows run on one attachment and split over two at once,
// and the first copy written by one prepared one-row INSERT per row.
// Usage: bench_sync [--server D] [--commit ROWS] [--async] [--floors] [--fleet N] ROWS...
//   (default 100000)
//   --commit  the rows per commit of the sync (SetSyncCommitRows)
//   --async   targets with forced writes off, as gbak restores (to compare like with like)

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "FirebirdServer.h"
#include "TFbMessage.h"
#include "TFbStatement.h"
#include "TFbTransaction.h"
#include "TcpRelay.h"
#include "UDBStructureUpdater.h"
#include "platform/Platform.h"

extern char** environ;

namespace {

const char* const kPassword = "bench";

const char* kTable =
    "CREATE TABLE ROWS_T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(60), AMOUNT "
    "NUMERIC(15,2),\n"
    "  STAMP TIMESTAMP);\n";

// The PSQL loop that makes the rows whose keys run from AFirst to ALast.
std::string LoopBlock(long long AFirst, long long ALast) {
  return "EXECUTE BLOCK AS DECLARE I INTEGER = " + std::to_string(AFirst) +
         "; BEGIN WHILE (I <= " + std::to_string(ALast) +
         ") DO BEGIN INSERT INTO ROWS_T VALUES (:I, 'name ' || :I, :I * 1.25, "
         "DATEADD(:I SECOND TO TIMESTAMP '2024-01-01 00:00:00')); I = I + 1; END END";
}

std::string Loop(long long rows) {
  return "SET TERM ^ ;\n" + LoopBlock(1, rows) + "^\nSET TERM ; ^\nCOMMIT;\n";
}

// A PSQL loop that reads every row of ROWS_T in key order inside the engine and only counts them.
const char* const kEngineRead =
    "SET TERM ^ ;\nEXECUTE BLOCK RETURNS (N INTEGER) AS DECLARE I INTEGER; DECLARE S VARCHAR(60); "
    "DECLARE A NUMERIC(15,2); DECLARE T TIMESTAMP; BEGIN N = 0; FOR SELECT ID, NAME, AMOUNT, STAMP "
    "FROM ROWS_T ORDER BY ID INTO :I, :S, :A, :T DO N = N + 1; SUSPEND; END^\nSET TERM ; ^\n";

// The same read, each row's values appended as text to a string that a row of the result would
// carry every 100 rows: what packing rows inside the engine, to fetch fewer, would cost.
const char* const kEnginePack =
    "SET TERM ^ ;\nEXECUTE BLOCK RETURNS (N INTEGER) AS DECLARE I INTEGER; DECLARE S VARCHAR(60); "
    "DECLARE A NUMERIC(15,2); DECLARE T TIMESTAMP; DECLARE B VARCHAR(32000) CHARACTER SET OCTETS; "
    "DECLARE K INTEGER = 0; BEGIN N = 0; B = ''; FOR SELECT ID, NAME, AMOUNT, STAMP FROM ROWS_T "
    "ORDER BY ID INTO :I, :S, :A, :T DO BEGIN B = B || I || '|' || S || '|' || A || '|' || T || "
    "'|'; K = K + 1; IF (K = 100) THEN BEGIN N = N + 1; B = ''; K = 0; END END SUSPEND; "
    "END^\nSET TERM ; ^\n";

// Runs a tool with the bench's login; exits when it fails.
double Tool(const std::string& program, const std::vector<std::string>& arguments) {
  auto start = std::chrono::steady_clock::now();
  auto result = platform::RunProcess(program, arguments,
                                     {{"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", kPassword}});
  if (!result.Started || result.ExitCode != 0) {
    std::fprintf(stderr, "%s failed\n", program.c_str());
    std::exit(1);
  }
  return bench::SecondsSince(start);
}

double Isql(const std::string& database, const std::string& sql, const std::string& folder) {
  std::string input = folder + "input.sql";
  std::FILE* file = std::fopen(input.c_str(), "w");
  std::fputs(sql.c_str(), file);
  std::fclose(file);
  return Tool("isql-fb", {"-q", "-b", "-user", "SYSDBA", "-i", input, "-o", "/dev/null", database});
}

// One phase in a process of its own: what it printed, and its peak RSS.
struct TPhase {
  std::string Output;
  long PeakKb = 0;
  double CpuSeconds = 0;  // user and system
  int ExitCode = 0;
};

// Runs a program (this one when empty) with the bench's login in its environment, its standard
// output captured (its errors too, when quiet), and reads its peak RSS and CPU time once it ends.
TPhase RunChild(const std::vector<std::string>& arguments, std::string program = "",
                bool quiet = false) {
  if (program.empty()) program = "/proc/self/exe";
  int pipeFds[2];
  if (pipe(pipeFds) != 0) std::exit(1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> all = {program};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = {"ISC_USER=SYSDBA",
                                          std::string("ISC_PASSWORD=") + kPassword};
  for (char** variable = environ; *variable; ++variable)
    if (std::strncmp(*variable, "ISC_", 4) != 0) environment.push_back(*variable);
  std::vector<char*> envp;
  for (auto& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
    std::exit(1);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  TPhase phase;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    phase.Output.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  phase.PeakKb = usage.ru_maxrss;
  auto seconds = [](const timeval& AValue) {
    return static_cast<double>(AValue.tv_sec) + AValue.tv_usec / 1e6;
  };
  phase.CpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  phase.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return phase;
}

TPhase RunPhase(const std::vector<std::string>& arguments) {
  TPhase phase = RunChild(arguments);
  if (phase.ExitCode != 0) {
    std::fprintf(stderr, "phase failed: %s\n", phase.Output.c_str());
    std::exit(1);
  }
  return phase;
}

// The child's side: one SyncData of ROWS_T, its seconds, statements and last log line printed.
int SyncPhase(const std::string& master, const std::string& target, long long commitRows) {
  try {
    auto m = bench::Open(master, kPassword);
    auto t = bench::Open(target, kPassword);
    TDBStructureUpdater engine(m.get(), t.get());
    if (commitRows > 0) engine.SetSyncCommitRows(commitRows);
    std::string last;
    engine.SetOnLog([&](const std::string& line) { last = line; });
    TStringList tables{"ROWS_T"};
    auto start = std::chrono::steady_clock::now();
    engine.SyncData(&tables);
    double seconds = bench::SecondsSince(start);
    std::printf("%.2f %llu %s\n", seconds,
                static_cast<unsigned long long>(fb::TFbStatement::ExecutionCount()), last.c_str());
    return 0;
  } catch (const std::exception& error) {
    std::printf("error: %s\n", error.what());
    return 1;
  }
}

// Runs ABody(0) to ABody(ACount - 1) at once, each on a thread of its own; prints the first
// error and returns 1 if any failed, else prints the seconds they took in all and AExtra.
int AtOnce(size_t ACount, const std::function<void(size_t)>& ABody, const std::string& AExtra = "") {
  std::vector<std::string> errors(ACount);
  std::vector<std::thread> threads;
  auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < ACount; ++i)
    threads.emplace_back([&, i] {
      try {
        ABody(i);
      } catch (const std::exception& error) {
        errors[i] = error.what();
      }
    });
  for (auto& thread : threads) thread.join();
  for (const auto& error : errors)
    if (!error.empty()) {
      std::printf("error: %s\n", error.c_str());
      return 1;
    }
  std::printf("%.2f%s\n", bench::SecondsSince(start), AExtra.c_str());
  return 0;
}

// The child's side of a fleet that reads the master again for each target: one thread per
// target, each with connections of its own, syncing ROWS_T at once.
int RereadPhase(const std::string& master, const std::vector<std::string>& targets) {
  return AtOnce(targets.size(), [&](size_t i) {
    auto m = bench::Open(master, kPassword);
    auto t = bench::Open(targets[i], kPassword);
    TDBStructureUpdater engine(m.get(), t.get());
    TStringList tables{"ROWS_T"};
    engine.SyncData(&tables);
  });
}

// The child's side of a floor: every row of ROWS_T of each database fetched in key order through
// the client library, one thread and attachment per database, the rows left as fetched.
int FetchPhase(const std::vector<std::string>& databases) {
  return AtOnce(databases.size(), [&](size_t i) {
    auto database = bench::Open(databases[i], kPassword);
    fb::TFbTransaction transaction;
    transaction.SetDefaultDatabase(database.get());
    transaction.Params() = {"read", "concurrency", "nowait"};
    transaction.StartTransaction();
    fb::TFbCursor rows(*database, transaction,
                       "SELECT ID, NAME, AMOUNT, STAMP FROM ROWS_T ORDER BY ID");
    while (rows.Fetch()) {
    }
  });
}

// The child's side of a floor: the PSQL loop that makes rows 1 to ROWS, split into equal key
// ranges over ATTACHMENTS attachments that run at once, each in a transaction of its own.
int LoopsPhase(const std::string& database, long long rows, int attachments) {
  const auto count = static_cast<long long>(attachments);
  return AtOnce(static_cast<size_t>(attachments), [&](size_t a) {
    const auto i = static_cast<long long>(a);
    auto connection = bench::Open(database, kPassword);
    fb::TFbTransaction transaction;
    transaction.SetDefaultDatabase(connection.get());
    transaction.StartTransaction();
    fb::TFbStatement loop;
    loop.SetDatabase(connection.get());
    loop.SetTransaction(&transaction);
    loop.SetParamCheck(false);
    loop.SetSQL(LoopBlock(rows / count * i + 1, i + 1 == count ? rows : rows / count * (i + 1)));
    loop.ExecQuery();
    transaction.Commit();
  });
}

// The child's side of a floor: the master's rows read in key order and written into the target
// by one prepared one-row INSERT each, committed every 10,000 rows as the sync commits.
int PreparedPhase(const std::string& master, const std::string& target) {
  try {
    auto m = bench::Open(master, kPassword);
    auto t = bench::Open(target, kPassword);
    fb::TFbTransaction reading, writing;
    reading.SetDefaultDatabase(m.get());
    reading.Params() = {"read", "concurrency", "nowait"};
    reading.StartTransaction();
    writing.SetDefaultDatabase(t.get());
    writing.StartTransaction();
    auto start = std::chrono::steady_clock::now();
    fb::TFbCursor rows(*m, reading, "SELECT ID, NAME, AMOUNT, STAMP FROM ROWS_T ORDER BY ID");
    fb::TFbWriteStatement insert(*t, writing,
                                 "INSERT INTO ROWS_T (ID, NAME, AMOUNT, STAMP) VALUES (?, ?, ?, ?)");
    insert.SetParamTypes(rows.Columns());
    long long written = 0;
    while (rows.Fetch()) {
      for (int c = 0; c < 4; ++c)
        if (rows.IsNull(c))
          insert.SetNull(static_cast<unsigned>(c));
        else
          insert.SetBytes(static_cast<unsigned>(c), rows.Bytes(c));
      insert.Execute();
      if (++written % 10000 == 0) writing.CommitRetaining();
    }
    writing.Commit();
    std::printf("%.2f %lld\n", bench::SecondsSince(start), written);
    return 0;
  } catch (const std::exception& error) {
    std::printf("error: %s\n", error.what());
    return 1;
  }
}

struct TOptions {
  int Delay = -1;  // no server
  long long CommitRows = 0;
  bool Async = false;
  bool Floors = false;  // embedded only
  int Fleet = 0;  // targets of a fleet run; 0: a single target
};

// What the engine and the client library cost without the sync, on the same rows: the floors
// under the sync's phases. The target is identical to the master by now.
void MeasureFloors(long long rows, const TOptions& options, const bench::TScratch& scratch,
                   const std::string& master, const std::string& target, double first) {
  const std::string folder = scratch.File("");
  auto fresh = [&](const std::string& name) {
    const std::string file = scratch.File(name);
    bench::CreateDatabase(file, kTable);
    if (options.Async) Tool("gfix", {"-write", "async", "-user", "SYSDBA", file});
    return file;
  };
  // The first read after the 1 % changed collects their old versions: it is not the one timed.
  RunPhase({"--fetch", target});
  TPhase fetch = RunPhase({"--fetch", master, target});
  std::printf("  floors: both sides fetched at once through the client library %.2f s  CPU %.2f s\n",
              std::atof(fetch.Output.c_str()), fetch.CpuSeconds);
  std::printf("  floors: the engine's own read in key order %.2f s (master) and %.2f s (target)\n",
              Isql(master, kEngineRead, folder), Isql(target, kEngineRead, folder));
  std::printf("  floors: the same read packing 100 rows into each row of its result %.2f s (master)\n",
              Isql(master, kEnginePack, folder));
  for (int attachments : {1, 2}) {
    TPhase loop = RunPhase({"--loops", fresh("loops" + std::to_string(attachments) + ".fdb"),
                            std::to_string(rows), std::to_string(attachments)});
    std::printf("  floors: the PSQL loop on %d attachment(s) at once %.2f s  CPU %.2f s\n",
                attachments, std::atof(loop.Output.c_str()), loop.CpuSeconds);
  }
  TPhase prepared = RunPhase({"--prepared", master, fresh("prepared.fdb")});
  const double seconds = std::atof(prepared.Output.c_str());
  std::printf(
      "  floors: the first copy by one prepared INSERT per row %.2f s (x%.2f of the sync's)  CPU "
      "%.2f s\n",
      seconds, seconds / first, prepared.CpuSeconds);
  std::fflush(stdout);
}

void Measure(long long rows, const TOptions& options, testsupport::TFirebirdServer* server) {
  bench::TScratch scratch;
  const std::string folder = scratch.File("");
  std::string master = scratch.File("master.fdb"), loop = scratch.File("loop.fdb"),
              target = scratch.File("target.fdb");
  bench::CreateDatabase(master, kTable);
  bench::CreateDatabase(loop, kTable);
  bench::CreateDatabase(target, kTable);
  if (options.Async)
    for (const auto& file : {loop, target})
      Tool("gfix", {"-write", "async", "-user", "SYSDBA", file});
  Isql(master, Loop(rows), folder);
  double psql = Isql(loop, Loop(rows), folder);
  Tool("gbak", {"-b", "-user", "SYSDBA", master, scratch.File("table.fbk")});
  double gbak = Tool(
      "gbak", {"-c", "-user", "SYSDBA", scratch.File("table.fbk"), scratch.File("restored.fdb")});
  std::printf("rows %lld%s: PSQL loop %.2f s, gbak -c %.2f s\n", rows,
              options.Async ? " (targets async)" : "", psql, gbak);

  std::unique_ptr<testsupport::TTcpRelay> relay;
  std::string masterName = master, targetName = target, changeOn = target;
  if (server) {
    relay = std::make_unique<testsupport::TTcpRelay>(static_cast<unsigned>(server->Port()),
                                                     std::chrono::milliseconds(options.Delay));
    const std::string prefix = "127.0.0.1/" + std::to_string(relay->Port()) + ":";
    masterName = prefix + master;
    targetName = prefix + target;
    changeOn = server->DatabaseName(target);
  }
  const std::string commit = std::to_string(options.CommitRows);
  double first = 0;
  for (const char* phase : {"first copy", "identical", "1 % changed"}) {
    if (std::string(phase) == "1 % changed") {
      double update =
          Isql(changeOn, "UPDATE ROWS_T SET NAME = NAME || '*' WHERE MOD(ID, 100) = 0;\nCOMMIT;\n",
               folder);
      std::printf("  (the target's 1 %% changed by isql's UPDATE in %.2f s)\n", update);
    }
    if (relay) relay->ResetCounters();
    TPhase result = RunPhase({"--phase", masterName, targetName, commit});
    double seconds = std::atof(result.Output.c_str());
    if (first == 0) first = seconds;
    std::string rest = result.Output.substr(result.Output.find(' ') + 1);
    while (!rest.empty() && rest.back() == '\n') rest.pop_back();
    std::printf(
        "  %-9s %-12s %8.2f s (x%.2f of gbak -c, x%.2f of the first copy) %9.0f rows/s  CPU %6.2f "
        "s  peak RSS %6.1f MB",
        server ? ("D=" + std::to_string(options.Delay) + " ms").c_str() : "embedded", phase,
        seconds, seconds / gbak, seconds / first, rows / seconds, result.CpuSeconds,
        result.PeakKb / 1024.0);
    if (relay) std::printf("  %d round trips", relay->RoundTrips());
    std::printf("  | statements, last line: %s\n", rest.c_str());
    std::fflush(stdout);
  }
  if (options.Floors && !server) MeasureFloors(rows, options, scratch, master, target, first);
}

// A fleet of targets, each a copy of the master with 1 % of its rows changed (a different 1 %
// each): qarn-update fleet --jobs N, which reads the master once into a spool that every target
// reads, beside N threads that each read the master again for their target.
void MeasureFleet(long long rows, const TOptions& options, testsupport::TFirebirdServer* server) {
  bench::TScratch scratch;
  const std::string folder = scratch.File("");
  const std::string master = scratch.File("master.fdb");
  bench::CreateDatabase(master, kTable);
  Isql(master, Loop(rows), folder);
  std::unique_ptr<testsupport::TTcpRelay> relay;
  std::string prefix;
  if (server) {
    relay = std::make_unique<testsupport::TTcpRelay>(static_cast<unsigned>(server->Port()),
                                                     std::chrono::milliseconds(options.Delay));
    prefix = "127.0.0.1/" + std::to_string(relay->Port()) + ":";
  }
  auto targets = [&] {
    std::vector<std::string> names;
    for (int i = 0; i < options.Fleet; ++i) {
      const std::string path = scratch.File("t" + std::to_string(i) + ".fdb");
      std::filesystem::remove(path);
      std::filesystem::copy_file(master, path);
      Isql(server ? server->DatabaseName(path) : path,
           "UPDATE ROWS_T SET NAME = NAME || '*' WHERE MOD(ID, 100) = " + std::to_string(i) +
               ";\nCOMMIT;\n",
           folder);
      names.push_back(prefix + path);
    }
    return names;
  };
  const std::string label = server ? "D=" + std::to_string(options.Delay) + " ms" : "embedded";
  std::printf("fleet of %d targets of %lld rows, 1 %% of each changed, %s\n", options.Fleet, rows,
              label.c_str());
  {
    std::vector<std::string> names = targets();
    const std::string list = scratch.File("targets.txt"), ini = scratch.File("settings.ini");
    std::FILE* file = std::fopen(list.c_str(), "w");
    for (size_t i = 0; i < names.size(); ++i) std::fprintf(file, "t%zu\t%s\n", i, names[i].c_str());
    std::fclose(file);
    file = std::fopen(ini.c_str(), "w");
    std::fputs("[DataSync]\nTables=ROWS_T\n", file);
    std::fclose(file);
    // The structure's share (each target's catalog read and compared) is what --no-data does.
    for (bool rows : {false, true}) {
      std::vector<std::string> arguments = {"fleet",
                                            "--targets",
                                            list,
                                            "--master",
                                            prefix + master,
                                            "--settings",
                                            ini,
                                            "--jobs",
                                            std::to_string(options.Fleet),
                                            "--report",
                                            scratch.File(rows ? "report" : "structure")};
      if (!rows) arguments.push_back("--no-data");
      if (relay) relay->ResetCounters();
      auto start = std::chrono::steady_clock::now();
      TPhase fleet = RunChild(arguments, QARN_UPDATE_BIN, true);
      std::printf("  fleet --jobs %d%-11s %8.2f s  CPU %6.2f s  peak RSS %6.1f MB  exit %d",
                  options.Fleet, rows ? ", spool" : " --no-data", bench::SecondsSince(start),
                  fleet.CpuSeconds, fleet.PeakKb / 1024.0, fleet.ExitCode);
      if (relay) std::printf("  %d round trips", relay->RoundTrips());
      std::printf("\n");
      std::fflush(stdout);
    }
  }
  {
    std::vector<std::string> arguments = {"--reread", prefix + master};
    for (const auto& name : targets()) arguments.push_back(name);
    if (relay) relay->ResetCounters();
    TPhase reread = RunPhase(arguments);
    std::printf("  master read per target %8.2f s  CPU %6.2f s  peak RSS %6.1f MB",
                std::atof(reread.Output.c_str()), reread.CpuSeconds, reread.PeakKb / 1024.0);
    if (relay) std::printf("  %d round trips", relay->RoundTrips());
    std::printf("\n");
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() >= 4 && arguments[0] == "--phase")
    return SyncPhase(arguments[1], arguments[2], std::atoll(arguments[3].c_str()));
  if (arguments.size() >= 3 && arguments[0] == "--reread")
    return RereadPhase(arguments[1], {arguments.begin() + 2, arguments.end()});
  if (arguments.size() >= 2 && arguments[0] == "--fetch")
    return FetchPhase({arguments.begin() + 1, arguments.end()});
  if (arguments.size() == 4 && arguments[0] == "--loops")
    return LoopsPhase(arguments[1], std::atoll(arguments[2].c_str()), std::atoi(arguments[3].c_str()));
  if (arguments.size() == 3 && arguments[0] == "--prepared")
    return PreparedPhase(arguments[1], arguments[2]);
  TOptions options;
  std::vector<long long> sizes;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--server" && i + 1 < arguments.size())
      options.Delay = std::atoi(arguments[++i].c_str());
    else if (arguments[i] == "--commit" && i + 1 < arguments.size())
      options.CommitRows = std::atoll(arguments[++i].c_str());
    else if (arguments[i] == "--async")
      options.Async = true;
    else if (arguments[i] == "--floors")
      options.Floors = true;
    else if (arguments[i] == "--fleet" && i + 1 < arguments.size())
      options.Fleet = std::atoi(arguments[++i].c_str());
    else
      sizes.push_back(std::atoll(arguments[i].c_str()));
  }
  if (sizes.empty()) sizes.push_back(100000);
  std::unique_ptr<testsupport::TFirebirdServer> server;
  if (options.Delay >= 0) {
    server = std::make_unique<testsupport::TFirebirdServer>(kPassword);
    if (!server->Running()) {
      std::fprintf(stderr, "no Firebird server: %s\n", server->Problem().c_str());
      return 1;
    }
  }
  for (long long rows : sizes)
    if (options.Fleet > 0)
      MeasureFleet(rows, options, server.get());
    else
      Measure(rows, options, server.get());
}
