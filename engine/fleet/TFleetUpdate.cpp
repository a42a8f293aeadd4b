/*
 * Runs one master's update over a list of targets on a pool of threads. Run opens the report
 * folder and the journal and pre-fills an outcome for each target. It then reads the master once
 * through ReadMaster into a TFleetShared that every target receives. Targets the journal holds as
 * done are marked finished, and the rest go to workers. Work takes the next pending index under
 * FMutex and runs the target outside the lock. It then records the result, the journal line and
 * the callback under the lock, so writes from different threads never interleave.
 */
#include "TFleetUpdate.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "EUpdaterError.h"
#include "MasterIdentity.h"
#include "TFbConnection.h"
#include "TFbStatement.h"
#include "TFleetJournal.h"
#include "catalog/TCatalogReader.h"
#include "platform/Platform.h"
#include "settings/TSettings.h"
#include "sync/TReferenceData.h"

namespace {

double SecondsSince(std::chrono::steady_clock::time_point AStart) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - AStart).count();
}

bool Failed(TTargetStatus AStatus) {
  return AStatus == TTargetStatus::Failures || AStatus == TTargetStatus::Error ||
         AStatus == TTargetStatus::Cancelled;
}

}  // namespace

TFleetUpdate::TFleetUpdate(TFleetRequest ARequest) : FRequest(std::move(ARequest)) {
  if (FRequest.Jobs < 1) FRequest.Jobs = 1;
  // After this, any non-empty folder ends with '/', so "out" becomes "out/"; an empty folder stays
  // empty.
  if (!FRequest.ReportFolder.empty() && FRequest.ReportFolder.back() != '/')
    FRequest.ReportFolder += '/';
}

std::string TFleetUpdate::Mode(const TFleetRequest& ARequest) {
  if (ARequest.DryRun) return "dry-run";
  return ARequest.SyncData ? "structure+data" : "structure";
}

TFleetProgress TFleetUpdate::Progress() const {
  std::lock_guard<std::mutex> lock(FMutex);
  return FProgress;
}

TMasterReading TFleetUpdate::ReadMaster(TFleetShared& AShared) const {
  TMasterReading reading;
  reading.Database = DatabaseForReport(FRequest.MasterDB);
  const auto start = std::chrono::steady_clock::now();
  // Nothing else runs yet: every statement counted now is the master's.
  const auto before = fb::TFbStatement::ExecutionCount();
  try {
    fb::TFbConnection master;
    ConfigureConnection(master, FRequest.MasterDB, FRequest.Login);
    master.Open();
    auto catalog = std::make_shared<const TCatalog>(ReadCatalog(master));
    TStringList tables;
    if (FRequest.SyncData && !FRequest.DryRun) {
      LoadSyncTables(tables, FRequest.IniFileName);
      // Rows beyond what memory holds wait in scratch files beside the failure log, read by each
      // target in turn.
      const std::string folder = FRequest.ExecutableFolder.empty() ? platform::ExecutableFolder()
                                                                   : FRequest.ExecutableFolder;
      AShared.ReferenceData = TReferenceData::Read(master, *catalog, tables, folder);
    }
    reading.Identity = MasterIdentity(*catalog, AShared.ReferenceData.get(), tables);
    AShared.MasterCatalog = std::move(catalog);
  } catch (const std::exception& error) {
    // Without the master no target can be compared: the run reports it and starts none.
    reading.Error = error.what();
  }
  // Taken on the error path too, so a failed read still reports how many statements it ran and how
  // long it took.
  reading.Statements = fb::TFbStatement::ExecutionCount() - before;
  reading.Seconds = SecondsSince(start);
  return reading;
}

TFleetOutcome TFleetUpdate::Run() {
  const auto start = std::chrono::steady_clock::now();
  TReportFolder folder(FRequest.ReportFolder, true);
  // Both are opened before the master is read, so a folder that cannot be used, or a journal that
  // blocks a fresh run, raises before any connection is made.
  TFleetJournal journal(folder, FRequest.Resume);
  TFleetOutcome outcome;
  // Each target starts with its name, its report-form database and a default status, so targets
  // that never start still appear in the outcome in file order.
  for (const auto& target : FRequest.Targets) {
    TTargetOutcome waiting;
    waiting.Name = target.Name;
    waiting.Database = DatabaseForReport(target.Database);
    outcome.Targets.push_back(waiting);
  }
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FProgress.Total = static_cast<int>(FRequest.Targets.size());
  }

  TFleetShared shared;
  shared.MasterDB = FRequest.MasterDB;
  shared.Login = FRequest.Login;
  shared.DryRun = FRequest.DryRun;
  shared.SyncData = FRequest.SyncData;
  shared.ReportFolder = FRequest.ReportFolder;
  shared.Report = &folder;
  shared.ExecutableFolder = FRequest.ExecutableFolder;
  shared.Backup = FRequest.Backup;
  outcome.Master = ReadMaster(shared);

  if (outcome.Master.Error.empty()) {
    const std::string mode = Mode(FRequest);
    std::vector<size_t> pending;
    for (size_t i = 0; i < FRequest.Targets.size(); ++i) {
      const TFleetTarget& target = FRequest.Targets[i];
      std::optional<TTargetOutcome> done =
          FRequest.Resume ? journal.Done(target.Name, outcome.Targets[i].Database,
                                         outcome.Master.Identity, mode)
                          : std::nullopt;
      if (!done) {
        pending.push_back(i);
        continue;
      }
      outcome.Targets[i] = *done;
      // Another thread may read Progress during Run, so even skipped targets are counted under the
      // lock.
      std::lock_guard<std::mutex> lock(FMutex);
      ++FProgress.Done;
    }
    // With no pending targets, no thread starts. Five pending targets with Jobs 4 start four
    // workers, which share the five through FNext.
    size_t workers = std::min(pending.size(), static_cast<size_t>(FRequest.Jobs));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < workers; ++i)
      threads.emplace_back(
          [&] { Work(shared, journal, outcome.Master.Identity, pending, outcome); });
    for (auto& thread : threads) thread.join();
  }
  outcome.Interrupted = FStartNoMore.load();
  outcome.JournalError = FJournalError;
  outcome.Seconds = SecondsSince(start);
  return outcome;
}

void TFleetUpdate::Work(const TFleetShared& AShared, TFleetJournal& AJournal,
                        const std::string& AIdentity, const std::vector<size_t>& APending,
                        TFleetOutcome& AOutcome) {
  const std::string mode = Mode(FRequest);
  for (;;) {
    size_t index;
    {
      std::lock_guard<std::mutex> lock(FMutex);
      // The flag is checked only before taking a target, so a target already taken always runs to
      // its end unless FStop stops it.
      if (FStartNoMore.load() || FNext >= APending.size()) return;
      index = APending[FNext++];
      ++FProgress.Running;
    }
    // The lock is not held while the target runs, and that is what lets targets run at the same
    // time.
    TTargetOutcome result = RunFleetTarget(FRequest.Targets[index], AShared, &FStop);
    std::lock_guard<std::mutex> lock(FMutex);
    AOutcome.Targets[index] = result;
    --FProgress.Running;
    ++FProgress.Done;
    if (Failed(result.Status)) ++FProgress.Failed;
    try {
      AJournal.Append(result, AIdentity, mode);
    } catch (const EUpdaterError& error) {
      // The target's own outcome stands; only a later --resume would run it again. The
      // summary says so.
      if (FJournalError.empty()) FJournalError = error.what();
    }
    // FMutex is still held here, and the callback receives FProgress itself, not a copy. The
    // callback must not call Progress, which takes the same lock.
    if (OnTargetEnded) OnTargetEnded(result, FProgress);
  }
}
