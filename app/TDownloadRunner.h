#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "TDownloadCommand.h"
#include "TDownloadWorker.h"
#include "TDownloader.h"

// Runs the download command on a worker thread and reports on the window's thread: the
// downloader's events and the command's rows and log lines arrive as queued signals, in the
// order they happened, and Finished comes last, once the command has ended.
//
// Monitor events come with every block, thousands of times a second on a fast line, more
// than a window can show. They are sent about every kMonitorInterval: a newer one replaces one
// still waiting to be shown, or one held back. Figures held back are sent before any other
// event, or when the interval has passed without one, so events keep their order and the
// window always shows a transfer's last figures, also while a server has gone silent.
class TDownloadRunner : public QObject {
  Q_OBJECT

 public:
  explicit TDownloadRunner(QObject* AParent = nullptr);
  // Interrupts a command still running (its partial file stays, as after a pause) and waits
  // for the worker thread.
  ~TDownloadRunner() override;

  // Pause, Stop and the receive-buffer size may be set on it from the window's thread at any
  // time; nothing else while a command runs.
  TDownloader& Downloader() { return FDownloader; }

  // Starts the command over these rows; does nothing while one runs.
  void Start(std::vector<TDownloadRow> ARows);
  bool IsRunning() const { return FRunning; }
  // The running transfer ends as a pause does and no further row starts, in this command or
  // any later one: for a window that is closing.
  void Interrupt() { FCommand.Interrupt(); }

  // How the last command ended; valid from Finished on. Error is the message of an error that
  // ended the command early (then the summary counts nothing).
  const TDownloadSummary& Summary() const { return FSummary; }
  const QString& Error() const { return FError; }

 signals:
  // The row of the list (by position in the rows handed to Start) whose transfer starts.
  void Row(int ARow);
  // How that row's transfer ended (RowStatusText); AFailed unless its file arrived.
  void RowDone(int ARow, bool AFailed, const QString& AStatus);
  void LogLine(const QString& AText);
  // The downloader's events; AStatus is the download status at the time of the event.
  void HookStatus(int AReason, qint64 ABytesToDownload, qint64 ABytesDownloaded, int AStatus);
  void HookMonitor(qint64 ABytesToDownload, qint64 ABytesDownloaded, double AAverageSpeed,
                   uint AHour, uint AMin, uint ASec);
  void AfterDownload(int AStatus);
  void Finished();

 private:
  struct TMonitorEvent {
    qint64 BytesToDownload;
    qint64 BytesDownloaded;
    double AverageSpeed;
    uint Hour;
    uint Min;
    uint Sec;
  };

  static constexpr std::chrono::milliseconds kMonitorInterval{50};

  // Worker side: a monitor event joins the queue, replaces the one still waiting at its end,
  // or is held back until the interval has passed.
  void QueueMonitor(const TMonitorEvent& AEvent);
  // Worker side, before any other event: figures held back join the queue, and what waits in
  // it now is kept as it is.
  void SealMonitor();
  // With FMonitorLock held.
  void PushMonitor(const TMonitorEvent& AEvent);
  // Window side: figures still held back when the interval has passed are sent.
  void SendHeldMonitor();
  // Window side.
  void DeliverMonitor();
  void CommandEnded();

  TDownloader FDownloader;
  TDownloadCommand FCommand;
  TDownloadWorker FWorker;
  bool FRunning = false;
  TDownloadSummary FSummary;
  QString FError;

  std::mutex FMonitorLock;
  std::deque<TMonitorEvent> FMonitorQueue;
  bool FMonitorOpen = false;  // the last queued event may still be replaced
  std::optional<TMonitorEvent> FMonitorHeld;
  bool FMonitorHeldTimed = false;  // FHeldTimer runs, or is about to
  std::chrono::steady_clock::time_point FMonitorQueuedAt;
  QTimer* FHeldTimer;
};
