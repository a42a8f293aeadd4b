/*
 * Moves an update command onto a QThread and brings its output back to the window's thread. The
 * worker posts lines to a mutex-guarded queue, which Deliver drains in chunks through queued
 * calls. A login question waits on a condition variable until AnswerLogin fills in the operator's
 * answer. ThreadEnded drains what is left and only then emits Finished.
 */
#include "TUpdateRunner.h"

#include <QThread>
#include <algorithm>
#include <iterator>
#include <vector>

#include "TDialogs.h"
#include "text/Utf8.h"

namespace {

// Lines handed to the window in one turn of its event loop: thousands of script lines arrive
// in a few turns, none of which keeps the window from answering for long.
constexpr size_t kLinesPerTurn = 4000;

// Engine bytes as one pane line shows them; line ends inside become the pane's own.
QString DisplayLine(const std::string& ABytes) {
  QString text = QString::fromStdString(ToDisplayText(ABytes));
  // CR LF first: replacing a lone CR first would turn CR LF into two line ends. In this order
  // "a\r\nb\rc" becomes "a\nb\nc".
  text.replace("\r\n", "\n");
  text.replace('\r', '\n');
  return text;
}

}  // namespace

TUpdateRunner::TUpdateRunner(TDataMdIbx& AConnections, TDialogs& ADialogs, QObject* AParent)
    : QObject(AParent), FConnections(AConnections), FDialogs(ADialogs) {}

TUpdateRunner::~TUpdateRunner() {
  RequestStop();
  {
    std::lock_guard lock(FLoginMutex);
    FClosing = true;
    FLogin.Answered = true;
    FLogin.Accepted = false;
  }
  // Done before the wait: a worker blocked in AskLogin would otherwise never wake, and the wait
  // would never return.
  FLoginAnswered.notify_all();
  if (FThread) FThread->wait();
}

void TUpdateRunner::Start(const TUpdateRequest& ARequest) {
  if (FThread) return;
  FResult = TUpdateResult();
  // A fresh stop request for each command, so a stop asked of an earlier command does not carry
  // over.
  FStop = std::make_unique<TStopRequest>();
  TUpdateRequest request = ARequest;
  request.Stop = FStop.get();
  FThread.reset(QThread::create([this, request] { Run(request); }));
  connect(FThread.get(), &QThread::finished, this, &TUpdateRunner::ThreadEnded,
          Qt::QueuedConnection);
  FThread->start();
}

void TUpdateRunner::RequestStop() {
  if (FThread && FStop) FStop->Request();
}

void TUpdateRunner::Run(const TUpdateRequest& ARequest) {
  TUpdateEvents events;
  events.OnLog = [this](const std::string& text) { Post(false, DisplayLine(text)); };
  events.OnStage = [this](TUpdatePhase phase, const std::string& detail, int value, int max) {
    emit Stage(static_cast<int>(phase), DisplayLine(detail), value, max);
  };
  events.OnScriptLine = [this](const std::string& line) { Post(true, DisplayLine(line)); };
  events.OnLogin = [this](const std::string& database, const std::string& reason,
                          std::string& user, std::string& password) {
    return AskLogin(database, reason, user, password);
  };
  TUpdateService service(FConnections, TIsqlLogin::FromEnvironment());
  FResult = service.Run(ARequest, events);
}

void TUpdateRunner::ThreadEnded() {
  // finished is emitted while the thread is still winding down; waiting first keeps reset from
  // destroying a running QThread.
  FThread->wait();
  FThread.reset();
  // Drains every queued line before Finished, so no batch arrives after it; any queued Deliver
  // calls still pending then find nothing.
  while (Deliver(kLinesPerTurn)) {
  }
  emit Finished();
}

void TUpdateRunner::Post(bool AScript, const QString& AText) {
  std::lock_guard lock(FLinesMutex);
  FLines.push_back({AScript, AText});
  // Only one hand-over is queued at a time; lines posted meanwhile join the queue that hand-over
  // will take.
  if (FDeliveryPending) return;
  FDeliveryPending = true;
  QMetaObject::invokeMethod(
      this, [this] { Deliver(kLinesPerTurn); }, Qt::QueuedConnection);
}

bool TUpdateRunner::Deliver(size_t AMaxLines) {
  std::vector<TLine> lines;
  bool left = false;
  {
    std::lock_guard lock(FLinesMutex);
    const size_t count = std::min(AMaxLines, FLines.size());
    lines.assign(std::make_move_iterator(FLines.begin()),
                 std::make_move_iterator(FLines.begin() + static_cast<std::ptrdiff_t>(count)));
    FLines.erase(FLines.begin(), FLines.begin() + static_cast<std::ptrdiff_t>(count));
    left = !FLines.empty();
    // Stays set while lines remain, because the next call is queued just below, so Post queues
    // none of its own.
    FDeliveryPending = left;
  }
  if (left)
    QMetaObject::invokeMethod(
        this, [this] { Deliver(kLinesPerTurn); }, Qt::QueuedConnection);
  QStringList batch;
  for (size_t i = 0; i < lines.size(); ++i) {
    batch << lines[i].Text;
    // Runs of one kind make one batch: log, log, script, log gives LogLines of two, ScriptLines of
    // one, then LogLines of one.
    if (i + 1 < lines.size() && lines[i + 1].Script == lines[i].Script) continue;
    if (lines[i].Script)
      emit ScriptLines(batch);
    else
      emit LogLines(batch);
    batch.clear();
  }
  return left;
}

bool TUpdateRunner::AskLogin(const std::string& ADatabaseName, const std::string& AReason,
                             std::string& AUser, std::string& APassword) {
  std::unique_lock lock(FLoginMutex);
  if (FClosing) return false;
  FLogin = TLoginQuestion{ADatabaseName, AReason, AUser, APassword};
  QMetaObject::invokeMethod(
      this, [this] { AnswerLogin(); }, Qt::QueuedConnection);
  FLoginAnswered.wait(lock, [this] { return FLogin.Answered; });
  if (!FLogin.Accepted) return false;
  AUser = FLogin.User;
  APassword = FLogin.Password;
  return true;
}

void TUpdateRunner::AnswerLogin() {
  QString database, reason, user, password;
  {
    std::lock_guard lock(FLoginMutex);
    // Already answered, as when the destructor cancelled the question: there is nothing to ask.
    if (FLogin.Answered) return;
    database = QString::fromStdString(ToDisplayText(FLogin.DatabaseName));
    reason = QString::fromStdString(FLogin.Reason);
    user = QString::fromStdString(FLogin.User);
    password = QString::fromStdString(FLogin.Password);
  }
  // The dialog is modal: no lock is held while the operator answers.
  bool accepted = FDialogs.AskLogin(database, reason, user, password);
  {
    std::lock_guard lock(FLoginMutex);
    // Checked again: the destructor may have cancelled the question while the dialog was open, and
    // that cancel stands.
    if (FLogin.Answered) return;
    FLogin.Answered = true;
    FLogin.Accepted = accepted;
    FLogin.User = user.toStdString();
    FLogin.Password = password.toStdString();
  }
  FLoginAnswered.notify_all();
}
