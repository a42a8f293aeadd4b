/*
 * Runs one sync from a master into a target for a test and records its log lines, the message of
 * any exception it raised, and its warning count.
 */
#include "SyncRun.h"

#include "UDBStructureUpdater.h"

namespace testsupport {

TSyncRun Sync(const TTempDatabase& master, const TTempDatabase& target, TStringList tables,
              const std::function<void(fb::TFbConnection*)>& check) {
  // Both connections stay open until the function returns, so the check callback runs while the
  // engine and its target connection are still alive.
  auto m = master.Connect();
  auto t = target.Connect();
  TDBStructureUpdater engine(m.get(), t.get());
  // Committing every 100 rows splits larger tables into many commits; each commit adds its own log
  // line.
  engine.SetSyncCommitRows(100);
  TSyncRun run;
  engine.SetOnLog([&](const std::string& line) { run.Log.push_back(line); });
  try {
    engine.SyncData(&tables);
  } catch (const std::exception& e) {
    run.Error = e.what();
  }
  run.Warnings = engine.WarningCount();
  // The check runs even after an error, so tests can confirm nothing was written.
  if (check) check(t.get());
  return run;
}

std::vector<std::string> Versions(fb::TFbConnection* db, const std::string& table) {
  return SelectRows(*db, "select id, rdb$record_version from " + table + " order by id");
}

}  // namespace testsupport
