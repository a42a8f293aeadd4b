#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "service/TUpdateService.h"

class QThread;
class TDialogs;

// Runs one update command at a time on a worker thread, through the update service, and
// reports on the window's thread: every signal arrives queued, and Finished comes last, once
// the worker has ended and every line has been handed over. The log and script lines come in
// batches, in the order the command wrote them: however fast a comparison writes thousands
// of them, the window takes them in a few appends and stays alive meanwhile. A running
// command can be asked to stop; the engine stops at its next statement boundary.
class TUpdateRunner : public QObject {
  Q_OBJECT

 public:
  TUpdateRunner(TDataMdIbx& AConnections, TDialogs& ADialogs, QObject* AParent = nullptr);
  // Asks a command still running to stop and waits for it: the engine is never stopped
  // mid-statement. A login question still open is answered with a cancel first.
  ~TUpdateRunner() override;

  // Starts a command with a stop request of its own; does nothing while one runs.
  void Start(const TUpdateRequest& ARequest);
  bool IsRunning() const { return FThread != nullptr; }
  // Asks the running command to stop at its next statement boundary.
  void RequestStop();
  bool StopRequested() const { return FStop && FStop->Requested(); }
  // How the last command ended; valid from Finished on.
  const TUpdateResult& Result() const { return FResult; }

 signals:
  // The log lines written since the last batch, in order.
  void LogLines(const QStringList& ALines);
  // The update script's lines appended since the last batch, in order.
  void ScriptLines(const QStringList& ALines);
  // Where the command stands: its phase (a TUpdatePhase), the comparison's step or the table
  // while syncing, the count. Emitted on the worker's thread, as the engine reports it.
  void Stage(int APhase, const QString& ADetail, int AValue, int AMaxValue);
  void Finished();

 private:
  void Run(const TUpdateRequest& ARequest);
  void ThreadEnded();
  // The worker's side of the lines: queued, and one hand-over asked for when none is pending.
  void Post(bool AScript, const QString& AText);
  // The window's side: hands the queued lines over, runs of one kind as one batch, at most
  // AMaxLines of them (the rest in a later turn of the event loop, so that the window keeps
  // answering meanwhile). Returns whether lines are left.
  bool Deliver(size_t AMaxLines);
  // The worker's side of the login question: asks on the window's thread and waits.
  bool AskLogin(const std::string& ADatabaseName, const std::string& AReason, std::string& AUser,
                std::string& APassword);
  // The window's side: shows the dialog and hands the answer to the worker.
  void AnswerLogin();

  TDataMdIbx& FConnections;
  TDialogs& FDialogs;
  std::unique_ptr<QThread> FThread;
  std::unique_ptr<TStopRequest> FStop;
  TUpdateResult FResult;

  struct TLine {
    bool Script;  // a script line, else a log line
    QString Text;
  };
  std::mutex FLinesMutex;
  std::deque<TLine> FLines;
  bool FDeliveryPending = false;

  // The one login question that can be open: asked by the worker, answered on the window's
  // thread, or cancelled when the runner goes away.
  struct TLoginQuestion {
    std::string DatabaseName;
    std::string Reason;
    std::string User;
    std::string Password;
    bool Answered = false;
    bool Accepted = false;
  };
  std::mutex FLoginMutex;
  std::condition_variable FLoginAnswered;
  TLoginQuestion FLogin;
  bool FClosing = false;
};
