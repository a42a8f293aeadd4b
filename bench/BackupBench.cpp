// The backup before an update, against the update itself and against Firebird's own tools, on
// the generated benchmark schema of N tables (BenchSupport) with data: the target is the
// master's tables and indices without its views, procedures and triggers, holds 50 rows in
// each table and 20,000 reference rows (one in ten older than the master's), which the update
// brings to the master's.
//
// Embedded, each figure the median of three rounds, each round on fresh copies of the target:
// the whole update (structure and reference rows) without a backup and with one; the
// program's logical backup alone (gbak through the engine's service manager, BackupDatabase);
// "gbak -b" run by hand on the same file; and the physical copy nbackup makes (level 0,
// through the same service manager); then what each costs to restore into a new file (the
// undo's cost): gbak's restore and nbackup's, through the same service manager. Then through a private server behind a relay that holds
// every chunk D ms each way: the update without and with its backup, and "gbak -b -se" by hand
// through the same relay, with the round trips each took.
// Usage: bench_backup [N ...]   (default 100 500); bench_backup --server N:D ...

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "BenchSupport.h"
#include "FirebirdServer.h"
#include "TFbService.h"
#include "TcpRelay.h"
#include "backup/TDatabaseBackup.h"
#include "platform/Platform.h"
#include "service/TUpdateService.h"

namespace {

const char* const kPassword = "bench";
constexpr int kReferenceRows = 20000;
constexpr int kRounds = 3;

std::string ReferenceRows(bool AOlder) {
  return "CREATE TABLE REF (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(60), PRICE NUMERIC(15,2));\n"
         "SET TERM ^ ;\nEXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " +
         std::to_string(kReferenceRows) + ") DO BEGIN INSERT INTO REF VALUES (:I, 'item ' || :I, " +
         (AOlder ? "IIF(MOD(:I, 10) = 0, :I, :I * 1.5)" : ":I * 1.5") +
         "); I = I + 1; END END^\nSET TERM ; ^\n";
}

// The master's tables and indices, without what comes after them (views, procedures, triggers),
// with 50 rows in each table.
std::string OlderTarget(int n) {
  std::string schema = bench::GeneratedSchema(n);
  schema = schema.substr(0, schema.find("SET TERM ^ ;"));
  schema += "SET TERM ^ ;\n";
  for (int t = 0; t < n; ++t)
    schema += "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 50) DO BEGIN INSERT INTO T" +
              std::to_string(t) +
              " (ID, C1, C2, C3, C4, C5) VALUES (:I, :I, :I * 2.5, CURRENT_TIMESTAMP, "
              "LPAD('', 200, 'texto '), 'linha ' || :I); I = I + 1; END END^\n";
  return schema + "SET TERM ; ^\n" + ReferenceRows(true);
}

double Median(std::vector<double> AValues) {
  std::sort(AValues.begin(), AValues.end());
  return AValues[AValues.size() / 2];
}

double MegabytesOf(const std::string& AFile) {
  std::error_code error;
  return static_cast<double>(std::filesystem::file_size(AFile, error)) / (1024.0 * 1024.0);
}

struct TRun {
  double Seconds = 0;
  double BackupSeconds = 0;  // from the backup's first report to the next phase's
  bool Clean = false;
};

// The update command as the command line runs it, with or without its backup.
TRun Update(const std::string& AMaster, const std::string& ATarget, const std::string& AFolder,
            bool ABackup, const TDatabaseLogin& ALogin) {
  TUpdateRequest request;
  request.MasterDB = AMaster;
  request.TargetDB = ATarget;
  request.MasterLogin = ALogin;
  request.TargetLogin = ALogin;
  request.IniFileName = AFolder + "bench.ini";
  request.ExecutableFolder = AFolder;
  if (ABackup) request.Backup = TBackupOptions{AFolder + "backups", 0, ""};
  TRun run;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now(), backupStart{};
  TUpdateEvents events;
  events.OnStage = [&](TUpdatePhase APhase, const std::string&, int, int) {
    if (APhase == TUpdatePhase::BackingUp && backupStart == std::chrono::steady_clock::time_point{})
      backupStart = std::chrono::steady_clock::now();
    if (APhase != TUpdatePhase::BackingUp && backupStart != std::chrono::steady_clock::time_point{} &&
        run.BackupSeconds == 0)
      run.BackupSeconds = bench::SecondsSince(backupStart);
  };
  TDataMdIbx connections;
  TUpdateResult result = TUpdateService(connections, ALogin).Run(request, events);
  run.Seconds = bench::SecondsSince(start);
  run.Clean = result.ErrorMessage.empty() && result.FailureCount == 0 && (!ABackup || result.Backup);
  if (!run.Clean) std::fprintf(stderr, "  update: %s (%d failures)\n", result.ErrorMessage.c_str(), result.FailureCount);
  return run;
}

double Tool(const std::string& AProgram, const std::vector<std::string>& AArguments) {
  const auto start = std::chrono::steady_clock::now();
  auto result = platform::RunProcess(AProgram, AArguments, {{"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", kPassword}});
  if (!result.Started || result.ExitCode != 0) std::fprintf(stderr, "  %s failed\n", AProgram.c_str());
  return bench::SecondsSince(start);
}

void Copy(const std::string& AFrom, const std::string& ATo) {
  std::filesystem::copy_file(AFrom, ATo, std::filesystem::copy_options::overwrite_existing);
}

void MeasureEmbedded(int n) {
  bench::TScratch scratch;
  const std::string master = scratch.File("master.fdb"), older = scratch.File("older.fdb");
  bench::CreateDatabase(master, bench::GeneratedSchema(n) + ReferenceRows(false));
  bench::CreateDatabase(older, OlderTarget(n));
  std::ofstream(scratch.File("bench.ini")) << "[DataSync]\nTables=REF\n";
  const TDatabaseLogin login{"SYSDBA", ""};
  std::vector<double> without, with, inRun, ours, gbak, physical, restore, physicalRestore;
  double ourSize = 0, gbakSize = 0, physicalSize = 0;
  for (int round = 0; round < kRounds; ++round) {
    const std::string target = scratch.File("target.fdb");
    Copy(older, target);
    without.push_back(Update(master, target, scratch.File(""), false, login).Seconds);
    Copy(older, target);
    TRun run = Update(master, target, scratch.File(""), true, login);
    with.push_back(run.Seconds);
    inRun.push_back(run.BackupSeconds);

    // The same older file, backed up three ways one after the other.
    Copy(older, target);
    const std::string byHand = scratch.File("by-hand.fbk"), copy = scratch.File("copy.nbk");
    std::filesystem::remove(byHand);
    gbak.push_back(Tool("gbak", {"-b", "-user", "SYSDBA", target, byHand}));
    gbakSize = MegabytesOf(byHand);
    auto start = std::chrono::steady_clock::now();
    TBackupTaken taken = BackupDatabase(target, login, {scratch.File("ours"), 1, ""}, scratch.File(""), {});
    ours.push_back(bench::SecondsSince(start));
    ourSize = MegabytesOf(taken.File);
    std::filesystem::remove(copy);
    start = std::chrono::steady_clock::now();
    {
      fb::TFbService service("service_mgr", "SYSDBA", "");
      service.StartPhysicalBackup(target, copy);
      service.Wait(nullptr);
    }
    physical.push_back(bench::SecondsSince(start));
    physicalSize = MegabytesOf(copy);

    // Each brought back into a new database.
    for (auto [file, logical, seconds] : {std::tuple{taken.File, true, &restore},
                                          std::tuple{copy, false, &physicalRestore}}) {
      const std::string restored = scratch.File("restored.fdb");
      std::filesystem::remove(restored);
      start = std::chrono::steady_clock::now();
      fb::TFbService service("service_mgr", "SYSDBA", "");
      if (logical)
        service.StartRestore(file, restored, false);
      else
        service.StartPhysicalRestore(file, restored);
      service.Wait(nullptr);
      seconds->push_back(bench::SecondsSince(start));
    }
  }
  std::printf(
      "  N=%-4d target %.1f MB | update %.2f s, with backup %.2f s (x%.2f; its backup %.2f s) | "
      "backup alone: ours %.2f s (%.1f MB), gbak -b %.2f s (%.1f MB), nbackup level 0 %.2f s (%.1f MB) | "
      "restored: ours %.2f s, nbackup's %.2f s\n",
      n, MegabytesOf(older), Median(without), Median(with), Median(with) / Median(without), Median(inRun),
      Median(ours), ourSize, Median(gbak), gbakSize, Median(physical), physicalSize, Median(restore),
      Median(physicalRestore));
  std::fflush(stdout);
}

void MeasureServer(int n, int delay, testsupport::TFirebirdServer& server) {
  bench::TScratch scratch;
  const std::string master = scratch.File("master.fdb"), older = scratch.File("older.fdb");
  bench::CreateDatabase(master, bench::GeneratedSchema(n) + ReferenceRows(false));
  bench::CreateDatabase(older, OlderTarget(n));
  std::ofstream(scratch.File("bench.ini")) << "[DataSync]\nTables=REF\n";
  std::filesystem::create_directory(scratch.File("backups"));
  testsupport::TTcpRelay relay(static_cast<unsigned>(server.Port()), std::chrono::milliseconds(delay));
  auto name = [&](const std::string& path) { return "127.0.0.1/" + std::to_string(relay.Port()) + ":" + path; };
  const TDatabaseLogin login{"SYSDBA", kPassword};
  const std::string target = scratch.File("target.fdb");
  Copy(older, target);
  relay.ResetCounters();
  TRun without = Update(master, name(target), scratch.File(""), false, login);
  const int withoutTrips = relay.RoundTrips();
  Copy(older, target);
  relay.ResetCounters();
  TRun with = Update(master, name(target), scratch.File(""), true, login);
  const int withTrips = relay.RoundTrips();
  Copy(older, target);
  relay.ResetCounters();
  const double gbak = Tool("gbak", {"-b", "-se", "127.0.0.1/" + std::to_string(relay.Port()) + ":service_mgr",
                                    target, scratch.File("by-hand.fbk")});
  const int gbakTrips = relay.RoundTrips();
  std::printf(
      "  N=%-4d D=%d ms | update %.2f s, %d round trips | with backup %.2f s (x%.2f), %d round trips; "
      "its backup %.2f s | gbak -b -se by hand %.2f s, %d round trips\n",
      n, delay, without.Seconds, withoutTrips, with.Seconds, with.Seconds / without.Seconds, withTrips,
      with.BackupSeconds, gbak, gbakTrips);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  std::vector<std::pair<int, int>> servers;
  bool server = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--server") {
      server = true;
      continue;
    }
    size_t colon = arg.find(':');
    if (server)
      servers.emplace_back(std::stoi(arg.substr(0, colon)), colon == std::string::npos ? 0 : std::stoi(arg.substr(colon + 1)));
    else
      sizes.push_back(std::stoi(arg));
  }
  if (sizes.empty() && servers.empty()) {
    sizes = {100, 500};
    servers = {{100, 5}};
  }
  if (!sizes.empty())
    std::printf("Backup before an update, embedded (median of %d rounds; %d reference rows)\n", kRounds,
                kReferenceRows);
  for (int n : sizes) MeasureEmbedded(n);
  if (servers.empty()) return 0;
  testsupport::TFirebirdServer firebird(kPassword);
  if (!firebird.Running()) {
    std::fprintf(stderr, "no Firebird server: %s\n", firebird.Problem().c_str());
    return 1;
  }
  std::printf("Through a private server and a relay adding D ms each way\n");
  for (const auto& [n, delay] : servers) MeasureServer(n, delay, firebird);
}
