#include "TUpdateRunner.h"

#include <QThread>

#include "TDialogs.h"
#include "text/Utf8.h"

namespace {

// Engine bytes as one pane line shows them; line ends inside become the pane's own.
QString DisplayLine(const std::string& ABytes) {
  QString text = QString::fromStdString(ToDisplayText(ABytes));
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
  FLoginAnswered.notify_all();
  if (FThread) FThread->wait();
}

void TUpdateRunner::Start(const TUpdateRequest& ARequest) {
  if (FThread) return;
  FResult = TUpdateResult();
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
  events.OnLog = [this](const std::string& text) { emit LogLine(DisplayLine(text)); };
  events.OnProgress = [this](int value, int max) { emit Progress(value, max); };
  events.OnStage = [this](TUpdatePhase phase, const std::string& detail, int value, int max) {
    emit Stage(static_cast<int>(phase), DisplayLine(detail), value, max);
  };
  events.OnConnected = [this] { emit Connected(); };
  events.OnScriptLine = [this](const std::string& line) { emit ScriptLine(DisplayLine(line)); };
  events.OnLogin = [this](const std::string& database, std::string& user, std::string& password) {
    return AskLogin(database, user, password);
  };
  TUpdateService service(FConnections, TIsqlLogin::FromEnvironment());
  FResult = service.Run(ARequest, events);
}

void TUpdateRunner::ThreadEnded() {
  FThread->wait();
  FThread.reset();
  emit Finished();
}

bool TUpdateRunner::AskLogin(const std::string& ADatabaseName, std::string& AUser,
                             std::string& APassword) {
  std::unique_lock lock(FLoginMutex);
  if (FClosing) return false;
  FLogin = TLoginQuestion{ADatabaseName, AUser, APassword};
  QMetaObject::invokeMethod(
      this, [this] { AnswerLogin(); }, Qt::QueuedConnection);
  FLoginAnswered.wait(lock, [this] { return FLogin.Answered; });
  if (!FLogin.Accepted) return false;
  AUser = FLogin.User;
  APassword = FLogin.Password;
  return true;
}

void TUpdateRunner::AnswerLogin() {
  QString database, user, password;
  {
    std::lock_guard lock(FLoginMutex);
    if (FLogin.Answered) return;
    database = QString::fromStdString(ToDisplayText(FLogin.DatabaseName));
    user = QString::fromStdString(FLogin.User);
    password = QString::fromStdString(FLogin.Password);
  }
  // The dialog is modal: no lock is held while the operator answers.
  bool accepted = FDialogs.AskLogin(database, user, password);
  {
    std::lock_guard lock(FLoginMutex);
    if (FLogin.Answered) return;
    FLogin.Answered = true;
    FLogin.Accepted = accepted;
    FLogin.User = user.toStdString();
    FLogin.Password = password.toStdString();
  }
  FLoginAnswered.notify_all();
}
