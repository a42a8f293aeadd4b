#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <mutex>
#include <vector>

#include "TDownloadCommand.h"
#include "TDownloadWorker.h"
#include "TDownloader.h"

// Runs the download command on a worker thread and reports on the window's thread: the
// downloader's events and the command's rows and log lines arrive as queued signals, in the
// order they happened, and Finished comes last, once the command has ended.
//
// Monitor events can come thousands of times a second. When the window has not yet shown the
// last one, a newer one replaces it instead of queueing behind it; no other event is ever
// passed over that way, so what the window shows last is always the transfer's last figures.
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

  // Worker side: a monitor event joins the queue, or replaces the one still waiting at its end.
  void QueueMonitor(const TMonitorEvent& AEvent);
  // Worker side, before any other event: the monitor event waiting now is kept as it is.
  void SealMonitor();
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
};
