/*
 * Runs a download command on a worker thread and turns its callbacks into signals that reach the
 * window's thread through queued connections. Progress figures are merged: while one monitor event
 * waits undelivered, newer figures overwrite it. After a push, figures arriving within
 * kMonitorInterval are held back, and a single-shot timer sends them later. Every other event
 * first seals the pending figures, so they arrive before that event and are never overwritten by
 * later ones.
 */
#include "TDownloadRunner.h"

#include "RowStatus.h"

TDownloadRunner::TDownloadRunner(QObject* AParent)
    : QObject(AParent), FCommand(FDownloader), FWorker(FCommand), FHeldTimer(new QTimer(this)) {
  FHeldTimer->setSingleShot(true);
  FHeldTimer->setInterval(kMonitorInterval);
  connect(FHeldTimer, &QTimer::timeout, this, &TDownloadRunner::SendHeldMonitor);
  // Every handler runs on the worker thread; the signals cross to the window's thread queued.
  FDownloader.SetOnHookStatus([this](TDownloader&, THookSocketReason AReason, int64_t AToDownload,
                                     int64_t ADownloaded, TDownloadStatus AStatus) {
    SealMonitor();
    emit HookStatus(AReason, AToDownload, ADownloaded, AStatus);
  });
  FDownloader.SetOnHookMonitor([this](TDownloader&, int64_t AToDownload, int64_t ADownloaded,
                                      double ASpeed, uint32_t AHour, uint32_t AMin,
                                      uint32_t ASec) {
    // Monitor figures are not emitted directly; QueueMonitor merges them and paces them.
    QueueMonitor({AToDownload, ADownloaded, ASpeed, AHour, AMin, ASec});
  });
  FDownloader.SetOnAfterDownload([this](TDownloader&, TDownloadStatus AStatus) {
    SealMonitor();
    emit AfterDownload(AStatus);
  });
  FCommand.SetOnRow([this](size_t ARow) {
    SealMonitor();
    emit Row(static_cast<int>(ARow));
  });
  FCommand.SetOnRowDone([this](size_t ARow, const TDownloadOutcome& AOutcome) {
    SealMonitor();
    emit RowDone(static_cast<int>(ARow), AOutcome.Result != TDownloadResult::Completed,
                 QString::fromStdString(RowStatusText(AOutcome)));
  });
  FCommand.SetOnLog([this](const std::string& AText) {
    SealMonitor();
    emit LogLine(QString::fromStdString(AText));
  });
}

TDownloadRunner::~TDownloadRunner() {
  // The worker uses this object's members to its last moment: it ends before any of them goes.
  if (FRunning) FCommand.Interrupt();
  FWorker.Wait();
}

void TDownloadRunner::Start(std::vector<TDownloadRow> ARows) {
  if (FRunning) return;
  FRunning = true;
  FSummary = TDownloadSummary();
  FError.clear();
  FWorker.Start(std::move(ARows), [this](const TDownloadSummary& ASummary,
                                         const std::string& AError) {
    FSummary = ASummary;
    FError = QString::fromStdString(AError);
    // The command ends on the worker thread, so FRunning is cleared and Finished is emitted later,
    // on this object's own thread.
    QMetaObject::invokeMethod(this, &TDownloadRunner::CommandEnded, Qt::QueuedConnection);
  });
}

void TDownloadRunner::CommandEnded() {
  FRunning = false;
  emit Finished();
}

void TDownloadRunner::QueueMonitor(const TMonitorEvent& AEvent) {
  std::lock_guard lock(FMonitorLock);
  // An event that is queued but not yet delivered simply takes the newest figures, so the window
  // only ever sees the latest ones.
  if (FMonitorOpen) {
    FMonitorQueue.back() = AEvent;
  } else if (std::chrono::steady_clock::now() - FMonitorQueuedAt < kMonitorInterval) {
    FMonitorHeld = AEvent;
    if (!FMonitorHeldTimed) {
      FMonitorHeldTimed = true;
      // The timer is started through the event queue, because a QTimer can only be started from
      // the thread it lives in. The held figures then wait for the timer, which is started only
      // once.
      QMetaObject::invokeMethod(FHeldTimer, qOverload<>(&QTimer::start), Qt::QueuedConnection);
    }
  } else {
    PushMonitor(AEvent);
  }
}

void TDownloadRunner::SealMonitor() {
  std::lock_guard lock(FMonitorLock);
  // The held figures go out first, so they arrive before the event that sealed them.
  if (FMonitorHeld) PushMonitor(*FMonitorHeld);
  FMonitorOpen = false;
}

// Every caller holds FMonitorLock. Each push queues exactly one DeliverMonitor, which is why the
// queue is never empty when DeliverMonitor runs.
void TDownloadRunner::PushMonitor(const TMonitorEvent& AEvent) {
  FMonitorQueue.push_back(AEvent);
  FMonitorOpen = true;
  FMonitorHeld.reset();
  FMonitorQueuedAt = std::chrono::steady_clock::now();
  QMetaObject::invokeMethod(this, &TDownloadRunner::DeliverMonitor, Qt::QueuedConnection);
}

void TDownloadRunner::SendHeldMonitor() {
  std::lock_guard lock(FMonitorLock);
  FMonitorHeldTimed = false;
  // Held figures are still the newest of all: any other event would have sent them first.
  if (FMonitorHeld && !FMonitorOpen) PushMonitor(*FMonitorHeld);
}

void TDownloadRunner::DeliverMonitor() {
  TMonitorEvent event;
  {
    std::lock_guard lock(FMonitorLock);
    event = FMonitorQueue.front();
    FMonitorQueue.pop_front();
    // The event just taken was the open one: the next one needs a delivery of its own.
    if (FMonitorQueue.empty()) FMonitorOpen = false;
  }
  // The signal is emitted outside the lock, so a slot that runs for a long time never holds up the
  // worker thread.
  emit HookMonitor(event.BytesToDownload, event.BytesDownloaded, event.AverageSpeed, event.Hour,
                   event.Min, event.Sec);
}
