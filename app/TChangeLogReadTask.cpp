#include "TChangeLogReadTask.h"

#include <exception>
#include <thread>

#include "EChangeLogError.h"

std::atomic<int> TChangeLogReadTask::sRunning{0};

namespace {

TChangeLogOutcome ReadOutcome(TChangeLogReader& AReader, const TChangeLogSettings& ASettings) {
  TChangeLogOutcome outcome;
  try {
    outcome.Text = AReader.Read(ASettings);
  } catch (const EChangeLogConnectionError& error) {
    // The box says "Erro de Conexão"; the client library's reason goes below it.
    outcome.Kind = TChangeLogOutcome::TKind::ConnectionFailed;
    outcome.Message = error.what();
    outcome.Detail = error.Detail();
  } catch (const std::exception& error) {
    // Any other failure goes to the window with its message: thrown out of the reading
    // thread it would end the program.
    outcome.Kind = TChangeLogOutcome::TKind::Failed;
    outcome.Message = error.what();
  }
  return outcome;
}

}  // namespace

std::shared_ptr<TChangeLogReadTask> TChangeLogReadTask::Start(TChangeLogSettings ASettings,
                                                              TChangeLogReadDoneEvent AOnDone) {
  std::shared_ptr<TChangeLogReadTask> task(new TChangeLogReadTask);
  task->FOnDone = std::move(AOnDone);
  ++sRunning;
  std::thread([task, settings = std::move(ASettings)]() mutable {
    const TChangeLogOutcome outcome = ReadOutcome(task->FReader, settings);
    {
      std::lock_guard lock(task->FDoneLock);
      if (task->FOnDone) task->FOnDone(outcome);
    }
    // An abandoned task goes here, its connection closed on this thread; only then does the
    // read count as ended.
    task.reset();
    --sRunning;
  }).detach();
  return task;
}

void TChangeLogReadTask::Abandon() {
  std::lock_guard lock(FDoneLock);
  FOnDone = nullptr;
}
