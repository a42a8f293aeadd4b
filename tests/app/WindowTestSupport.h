#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TChangeLogSettings.h"
#include "TempDatabase.h"
#include "TDatabaseTab.h"
#include "TDialogs.h"
#include "TFPrincipal.h"
#include "TUpdateRunner.h"
#include "service/TDataMdIbx.h"

namespace windowtest {

// Sets environment variables for one test and restores them. Through Qt's functions, which
// take the lock under which Qt Test's watchdog thread reads the environment meanwhile.
class TQtEnvironment {
 public:
  TQtEnvironment() = default;
  ~TQtEnvironment() {
    for (auto it = FSaved.rbegin(); it != FSaved.rend(); ++it) {
      if (it->second.has_value())
        qputenv(it->first, *it->second);
      else
        qunsetenv(it->first);
    }
  }
  TQtEnvironment(const TQtEnvironment&) = delete;
  TQtEnvironment& operator=(const TQtEnvironment&) = delete;

  void Set(const char* AName, const std::string& AValue) {
    std::optional<QByteArray> old;
    if (qEnvironmentVariableIsSet(AName)) old = qgetenv(AName);
    FSaved.emplace_back(AName, old);
    qputenv(AName, QByteArray::fromStdString(AValue));
  }

 private:
  std::vector<std::pair<const char*, std::optional<QByteArray>>> FSaved;
};

// Points the change-log read at this server, database and account, over TLS when it offers it
// but not requiring it.
inline void UseChangeLogServer(TQtEnvironment& AEnvironment, const TChangeLogSettings& ASettings) {
  AEnvironment.Set("QARN_CHANGELOG_HOST", ASettings.Host);
  AEnvironment.Set("QARN_CHANGELOG_PORT", std::to_string(ASettings.Port));
  AEnvironment.Set("QARN_CHANGELOG_DATABASE", ASettings.Database);
  AEnvironment.Set("QARN_CHANGELOG_USER", ASettings.User);
  AEnvironment.Set("QARN_CHANGELOG_PASSWORD", ASettings.Password);
  AEnvironment.Set("QARN_CHANGELOG_REQUIRE_TLS", "0");
}

// Answers the window's boxes in place of an operator and remembers what they said, with the
// result pane's text at the moment each box came up.
class TRecordingDialogs : public TDialogs {
 public:
  struct TLoginQuestion {
    QString DatabaseName;
    QString Reason;
    QString User;
  };
  struct TProblem {
    QString Title;
    QString Text;
    QString Detail;
  };
  struct TFileQuestion {
    QString Caption;
    QString Start;
    QString Filter;
  };

  QStringList Messages;
  QStringList ResultPaneAtMessage;
  QStringList Errors;
  // Whether this window was on the screen when each box, message or error, came up.
  QWidget* Window = nullptr;
  QList<bool> WindowExposedAtBox;
  // Whether this button could be pressed when each box came up.
  QPushButton* CancelButton = nullptr;
  QList<bool> CancelEnabledAtBox;
  QList<TLoginQuestion> LoginQuestions;
  // How a login question is answered: the user and password to enter, or a cancel. The
  // passwords of LoginPasswords answer the first questions, one each, before LoginPassword.
  bool AcceptLogin = false;
  QString LoginUser;
  QString LoginPassword;
  QStringList LoginPasswords;
  // Where the result pane is read when a box comes up; none: nothing recorded.
  QPlainTextEdit* ResultPane = nullptr;
  QList<TProblem> Problems;
  QStringList ResultPaneAtProblem;
  // The action buttons the problem boxes offered, and whether the operator takes one.
  QStringList ProblemActions;
  bool TakeProblemAction = false;
  // The yes-or-no questions asked, and the answer each gets.
  QStringList Questions;
  bool AnswerYes = true;
  // Runs while a question is open, before it is answered (the operator taking their time).
  std::function<void()> WhileAsking;
  // The file dialogs: what they were asked, and the name each answers with (empty: cancel).
  QList<TFileQuestion> FileQuestions;
  QString ChosenFileName;
  // The files handed to the desktop, and whether a program took them.
  QStringList OpenedFiles;
  bool FileOpens = true;

  void ShowMessage(const QString& AText) override {
    Messages << AText;
    ResultPaneAtMessage << (ResultPane ? ResultPane->toPlainText() : QString());
    RecordWindow();
  }
  void ShowError(const QString& AMessage) override {
    Errors << ErrorBoxText(AMessage);
    RecordWindow();
  }
  void ShowProblem(const QString& ATitle, const QString& AText, const QString& ADetail) override {
    Problems.append({ATitle, AText, ADetail});
    ResultPaneAtProblem << (ResultPane ? ResultPane->toPlainText() : QString());
    RecordWindow();
  }
  bool ShowProblemOffering(const QString& ATitle, const QString& AText, const QString& ADetail,
                           const QString& AAction) override {
    ShowProblem(ATitle, AText, ADetail);
    ProblemActions << AAction;
    return TakeProblemAction;
  }
  bool AskYesNo(const QString& AQuestion) override {
    Questions << AQuestion;
    if (WhileAsking) WhileAsking();
    return AnswerYes;
  }
  QString AskOpenFileName(const QString& ACaption, const QString& AStart,
                          const QString& AFilter) override {
    FileQuestions.append({ACaption, AStart, AFilter});
    return ChosenFileName;
  }
  QString AskSaveFileName(const QString& ACaption, const QString& AStart,
                          const QString& AFilter) override {
    FileQuestions.append({ACaption, AStart, AFilter});
    return ChosenFileName;
  }
  QString AskFolderName(const QString& ACaption, const QString& AStart) override {
    FileQuestions.append({ACaption, AStart, QString()});
    return ChosenFileName;
  }
  bool OpenFile(const QString& AFileName) override {
    OpenedFiles << AFileName;
    return FileOpens;
  }
  void EndSession() override { SessionEnded = true; }
  bool SessionEnded = false;
  bool AskLogin(const QString& ADatabaseName, const QString& AReason, QString& AUser,
                QString& APassword) override {
    LoginQuestions.append({ADatabaseName, AReason, AUser});
    if (!AcceptLogin) return false;
    AUser = LoginUser;
    APassword = LoginPasswords.isEmpty() ? LoginPassword : LoginPasswords.takeFirst();
    return true;
  }

 private:
  void RecordWindow() {
    if (Window) WindowExposedAtBox << (Window->windowHandle() && Window->windowHandle()->isExposed());
    if (CancelButton) CancelEnabledAtBox << CancelButton->isEnabled();
  }
};

// A named child control of the window; fails the test when it is missing.
template <typename TControl>
TControl* Control(QWidget* AWindow, const char* AName) {
  auto* control = AWindow->findChild<TControl*>(AName);
  if (!control) qFatal("control %s missing", AName);
  return control;
}

// A window over a master and a target, with a settings file (written first) in AFolder that
// names them and the sync tables; isql's files and the failure log go to AFolder too.
struct TUpdateWindow {
  static constexpr int kRunTimeoutMs = 120000;

  // The dialogs read the new window's result pane whenever a box comes up.
  TUpdateWindow(TDataMdIbx& AConnections, TRecordingDialogs& ADialogs, const std::string& AFolder,
                const std::string& AMaster, const std::string& ATarget,
                const std::string& ASyncTables);

  // Clicks a button ("Atualizar Banco" unless another is given) and waits until the
  // command's closing box has been closed.
  bool ClickAndWait(QPushButton* AButton = nullptr);

  std::unique_ptr<TFPrincipal> Window;
  TDatabaseTab* Tab;
  TUpdateRunner* Runner;
  QPushButton* Button;
  QPushButton* Preview;
  QPushButton* Cancel;
  QPlainTextEdit* Log;
  QPlainTextEdit* Result;
  QLineEdit* Target;
};

// What each test of the update command starts from: a folder of its own (the settings, isql's
// files, the failure log, the backups), the program's connections, and the boxes recorded
// instead of shown.
class TUpdateWindowTest : public QObject {
  Q_OBJECT

 protected:
  TUpdateWindow NewWindow(const std::string& AMaster, const std::string& ATarget,
                          const std::string& ASyncTables = "") {
    return TUpdateWindow(FConnections, FDialogs, FFolder->Path(), AMaster, ATarget, ASyncTables);
  }

  std::unique_ptr<testsupport::TTempFolder> FFolder;
  TDataMdIbx FConnections;
  TRecordingDialogs FDialogs;

 private slots:
  void init() { FFolder = std::make_unique<testsupport::TTempFolder>(); }
  void cleanup() {
    FDialogs = TRecordingDialogs();
    FFolder.reset();
  }
};

// Holds the isql batch of an update at its start until released: a stand-in "isql-fb" in the
// folder that the engine takes isql from waits for one line on a named pipe, then runs the
// real isql with the same arguments. While it waits the command is certainly still running.
class TIsqlGate {
 public:
  explicit TIsqlGate(const std::string& AFolder);
  // Releases the gate if it is still closed and removes the stand-in. A command held at the
  // gate must have ended first: a stand-in that has not read its line by then waits forever.
  ~TIsqlGate();
  TIsqlGate(const TIsqlGate&) = delete;
  TIsqlGate& operator=(const TIsqlGate&) = delete;

  void Release();

 private:
  std::string FPipe;
  std::string FStandIn;
  int FDescriptor = -1;
  bool FReleased = false;
};

// Holds an update's worker at one report of where it stands (a phase, its count and detail) until
// released: while it waits, the command certainly stands there, and the window has been
// told so. The report reaches the window before the worker stops.
class TStageHold : public QObject {
 public:
  TStageHold(TUpdateRunner* ARunner, TUpdatePhase APhase, int AValue, const QString& ADetail = "") {
    connect(
        ARunner, &TUpdateRunner::Stage, this,
        [this, APhase, AValue, ADetail](int APhaseReported, const QString& ADetailReported,
                                        int AValueReported, int) {
          if (APhaseReported != static_cast<int>(APhase) || AValueReported != AValue ||
              ADetailReported != ADetail)
            return;
          if (FHeld.exchange(true)) return;
          FReached.release();
          FGo.acquire();
        },
        Qt::DirectConnection);
  }
  // Releases the worker if it is still held.
  ~TStageHold() override { Release(); }

  bool Reached() const { return FReached.available() > 0; }
  void Release() {
    if (!FReleased.exchange(true)) FGo.release();
  }

 private:
  QSemaphore FReached;
  QSemaphore FGo;
  std::atomic<bool> FHeld{false};
  std::atomic<bool> FReleased{false};
};

// Runs AAction when the scope ends, however it ends.
class TAtExit {
 public:
  explicit TAtExit(std::function<void()> AAction) : FAction(std::move(AAction)) {}
  ~TAtExit() { FAction(); }
  TAtExit(const TAtExit&) = delete;
  TAtExit& operator=(const TAtExit&) = delete;

 private:
  std::function<void()> FAction;
};

// One row of a download list file.
struct TListRow {
  std::string NomeArquivo;
  std::string URL;
  std::string Pasta;
};

// Writes a download list file: a client dataset XML data packet with the fields NomeArquivo,
// URL and Pasta, and these rows.
void WriteDownloadList(const std::string& AFileName, const std::vector<TListRow>& ARows);

// The lines of a pane, one entry per line.
inline QStringList PaneLines(const QPlainTextEdit* APane) {
  return APane->toPlainText().split('\n');
}

}  // namespace windowtest
