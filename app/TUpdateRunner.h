#pragma once

#include <QObject>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "service/TUpdateService.h"

class QThread;
class TDialogs;

// Runs one update command at a time on a worker thread, through the update service, and
// reports on the window's thread: every signal arrives queued, in the order the command
// reported, and Finished comes last, once the worker has ended. A running command can be
// asked to stop; the engine stops at its next statement boundary.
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
  void LogLine(const QString& AText);
  void Progress(int AValue, int AMaxValue);
  // Where the command stands: its phase (a TUpdatePhase), the table while syncing, the count.
  void Stage(int APhase, const QString& ADetail, int AValue, int AMaxValue);
  // Both connections are open: the command's own output starts.
  void Connected();
  void ScriptLine(const QString& ALine);
  void Finished();

 private:
  void Run(const TUpdateRequest& ARequest);
  void ThreadEnded();
  // The worker's side of the login question: asks on the window's thread and waits.
  bool AskLogin(const std::string& ADatabaseName, std::string& AUser, std::string& APassword);
  // The window's side: shows the dialog and hands the answer to the worker.
  void AnswerLogin();

  TDataMdIbx& FConnections;
  TDialogs& FDialogs;
  std::unique_ptr<QThread> FThread;
  std::unique_ptr<TStopRequest> FStop;
  TUpdateResult FResult;

  // The one login question that can be open: asked by the worker, answered on the window's
  // thread, or cancelled when the runner goes away.
  struct TLoginQuestion {
    std::string DatabaseName;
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
