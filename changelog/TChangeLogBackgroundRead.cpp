#include "TChangeLogBackgroundRead.h"

#include <exception>

#include "EChangeLogError.h"

namespace {

TChangeLogOutcome ReadOutcome(TChangeLogReader& AReader, const TChangeLogSettings& ASettings) {
  TChangeLogOutcome outcome;
  try {
    outcome.Text = AReader.Read(ASettings);
  } catch (const EChangeLogConnectionError& error) {
    // The window shows only "Erro de Conexão"; the reason goes along for a log.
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

TChangeLogBackgroundRead::~TChangeLogBackgroundRead() {
  {
    std::lock_guard<std::mutex> lock(FDoneLock);
    FClosing = true;
  }
  Join();
}

void TChangeLogBackgroundRead::Join() {
  if (FThread.joinable()) FThread.join();
}

void TChangeLogBackgroundRead::Start(TChangeLogSettings ASettings,
                                     TChangeLogReadDoneEvent AOnDone) {
  Join();
  FThread = std::thread([this, settings = std::move(ASettings), onDone = std::move(AOnDone)] {
    TChangeLogOutcome outcome = ReadOutcome(FReader, settings);
    std::lock_guard<std::mutex> lock(FDoneLock);
    if (!FClosing) onDone(outcome);
  });
}
