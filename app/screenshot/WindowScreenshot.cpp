// qarn-window-screenshot: pictures of the main window as an operator sees it on a real X
// server, window manager frame and boxes included, for the documentation. Usage:
// qarn-window-screenshot SETTINGS_FILE OUTPUT_FOLDER. Run it where the download list
// "ARQUIVOS.XML" is, with the QARN_CHANGELOG_* variables naming a change-log server, on a
// display with a window manager (scripts/screenshot.sh starts both).
//
// Pictures: a first start without settings (no master yet); each tab once the change log has
// arrived; the master's "…" with its file dialog; the login dialog as a server's refusal of a
// login brings it up; the preview; an update held halfway through its DDL; each tab after it;
// the question of "Desfazer última atualização" and the tab after the undo; the error box of a
// target that does not exist; the change-log tab when its server cannot be reached. The
// closing boxes of the runs are answered at once and their texts printed; the error box, the
// file dialog, the login dialog and the undo's question are the real ones, photographed and
// then closed (the file dialog choosing the master it was opened on, the question with "Sim").

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSemaphore>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <cstdio>
#include <functional>

#include "TChangeLogTab.h"
#include "TDatabaseTab.h"
#include "TFPrincipal.h"
#include "TQtDialogs.h"
#include "TUpdateRunner.h"
#include "service/TDataMdIbx.h"
#include "service/TUpdateService.h"

namespace {

// The window and, when one is up, the box over it, as on the screen.
QPixmap Photograph(QWidget& AWindow) {
  QRect area = AWindow.frameGeometry();
  if (QWidget* box = QApplication::activeModalWidget()) area = area.united(box->frameGeometry());
  return AWindow.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
}

// Lets the window draw what it was just told, and the window manager catch up.
void Settle(int AMilliseconds = 400) {
  QEventLoop loop;
  QTimer::singleShot(AMilliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

// The real boxes, but the closing message of a run only printed; a problem box, the file
// dialog and the login dialog are shown, photographed and closed.
class TPhotographedDialogs : public TQtDialogs {
 public:
  TPhotographedDialogs(const QString& AFolder) : FFolder(AFolder) {}
  void SetWindow(QWidget* AWindow) {
    FWindow = AWindow;
    SetParent(AWindow);
  }

  void ShowMessage(const QString& AText) override { std::printf("%s\n", qPrintable(AText)); }
  void ShowProblem(const QString& ATitle, const QString& AText, const QString& ADetail) override {
    PhotographTheNextBox([](QWidget* ABox) { ABox->close(); });
    TQtDialogs::ShowProblem(ATitle, AText, ADetail);
  }
  // Closing the window is never asked about here; a question asked for (AnswerQuestion) is
  // photographed and answered "Sim".
  bool AskYesNo(const QString& AQuestion) override {
    if (!AnswerQuestion) return false;
    AnswerQuestion = false;
    PhotographTheNextBox([](QWidget* ABox) {
      if (auto* box = qobject_cast<QMessageBox*>(ABox))
        box->button(QMessageBox::Yes)->click();
      else
        ABox->close();
    });
    return TQtDialogs::AskYesNo(AQuestion);
  }
  QString AskOpenFileName(const QString& ACaption, const QString& AStart,
                          const QString& AFilter) override {
    // The file it was opened on is the one chosen.
    PhotographTheNextBox([AStart](QWidget* ADialog) {
      if (auto* files = qobject_cast<QFileDialog*>(ADialog)) {
        files->selectFile(AStart);
        QMetaObject::invokeMethod(files, "accept");
      } else {
        ADialog->close();
      }
    });
    return TQtDialogs::AskOpenFileName(ACaption, AStart, AFilter);
  }
  bool AskLogin(const QString& ADatabaseName, const QString& AReason, QString& AUser,
                QString& APassword) override {
    PhotographTheNextBox([](QWidget* ADialog) { ADialog->close(); });
    return TQtDialogs::AskLogin(ADatabaseName, AReason, AUser, APassword);
  }

  bool Saved = true;
  QString NextPicture;  // what the next box is photographed as
  bool AnswerQuestion = false;

 private:
  // Once the box that is about to come up is on the screen: its picture, then AClose.
  void PhotographTheNextBox(std::function<void(QWidget*)> AClose) {
    QTimer::singleShot(800, [this, AClose] {
      Saved = Photograph(*FWindow).save(FFolder + "/" + NextPicture) && Saved;
      if (QWidget* box = QApplication::activeModalWidget()) AClose(box);
    });
  }

  QString FFolder;
  QWidget* FWindow = nullptr;
};

bool SaveTabs(TFPrincipal& AWindow, const QString& AFolder, const QString& AMoment) {
  auto* tabs = AWindow.findChild<QTabWidget*>("PageControl1");
  const int shown = tabs->currentIndex();
  bool saved = true;
  for (int i = 0; i < tabs->count(); ++i) {
    tabs->setCurrentIndex(i);
    Settle();
    const QString name = QString("%1/window-%2-tab%3.png").arg(AFolder, AMoment).arg(i + 1);
    saved = Photograph(AWindow).save(name) && saved;
  }
  tabs->setCurrentIndex(shown);
  return saved;
}

// Clicks a button of the window and waits until its command has ended.
void RunCommand(TFPrincipal& AWindow, const char* AButton) {
  auto* tab = AWindow.findChild<TDatabaseTab*>("TabSheet2");
  QEventLoop waiting;
  QObject::connect(tab, &TDatabaseTab::UpdateFinished, &waiting, &QEventLoop::quit);
  AWindow.findChild<QPushButton*>(AButton)->click();
  waiting.exec();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "Usage: qarn-window-screenshot SETTINGS_FILE OUTPUT_FOLDER\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(folder);
  TPhotographedDialogs dialogs(folder);
  TDataMdIbx connections;
  QTemporaryDir work;  // isql's temporary files and the failure log
  const std::string workFolder = work.path().toStdString() + "/";
  bool saved = true;
  {
    // A first start: no settings file yet, so no master; the window says what to do.
    TFPrincipal first(connections, dialogs, TShellPaths{workFolder + "first.ini", workFolder});
    dialogs.SetWindow(&first);
    first.move(24, 24);
    first.show();
    Settle(1500);
    saved = Photograph(first).save(folder + "/window-first-start.png") && saved;
  }
  TFPrincipal window(connections, dialogs, TShellPaths{argv[1], workFolder});
  dialogs.SetWindow(&window);
  window.move(24, 24);
  window.show();
  // The show handler runs once the window is shown: the list, then the change log's read.
  QApplication::processEvents();
  auto* changeLog = window.findChild<TChangeLogTab*>("TabSheet3");
  if (changeLog->IsReading()) {
    QEventLoop reading;
    QObject::connect(changeLog, &TChangeLogTab::ReadFinished, &reading, &QEventLoop::quit);
    reading.exec();
  }
  Settle(1000);
  saved = SaveTabs(window, folder, "before") && saved;

  // The master chosen with its "…": the file dialog over the window, opened on the master.
  dialogs.NextPicture = "window-master-browse.png";
  window.findChild<QPushButton*>("bBrowseMaster")->click();
  Settle();
  // The login asked again after a server refused the one in the fields.
  dialogs.NextPicture = "window-login.png";
  QString user = window.findChild<QLineEdit*>("EditTUser")->text(), password;
  dialogs.AskLogin("servidor/3050:/dados/clientes/loja-centro.fdb", kLoginRefusedReason, user,
                   password);
  Settle();

  RunCommand(window, "bPreviewScript");
  Settle();
  saved = Photograph(window).save(folder + "/window-preview.png") && saved;

  // An update held halfway through its DDL, with a few seconds on the clock.
  auto* runner = window.findChild<TUpdateRunner*>();
  QSemaphore held, go;
  std::atomic<bool> holding{false};
  QObject::connect(
      runner, &TUpdateRunner::Stage, runner,
      [&](int APhase, const QString&, int AValue, int AMaxValue) {
        if (APhase != static_cast<int>(TUpdatePhase::ApplyingDdl) || AValue * 2 < AMaxValue) return;
        if (holding.exchange(true)) return;
        held.release();
        go.acquire();
      },
      Qt::DirectConnection);
  auto* tab = window.findChild<TDatabaseTab*>("TabSheet2");
  QEventLoop waiting;
  QObject::connect(tab, &TDatabaseTab::UpdateFinished, &waiting, &QEventLoop::quit);
  window.findChild<QPushButton*>("BitBtn2")->click();
  while (!held.tryAcquire()) QApplication::processEvents(QEventLoop::AllEvents, 50);
  Settle(2200);
  saved = Photograph(window).save(folder + "/window-update-running.png") && saved;
  go.release();
  waiting.exec();
  Settle();
  saved = SaveTabs(window, folder, "after") && saved;

  // The update took a backup: undone, with its question on the screen first.
  dialogs.NextPicture = "window-undo-question.png";
  dialogs.AnswerQuestion = true;
  RunCommand(window, "bUndoUpdate");
  Settle();
  saved = Photograph(window).save(folder + "/window-after-undo.png") && saved;

  dialogs.NextPicture = "window-error-box.png";
  window.findChild<QLineEdit*>("fnDatabaseTarget")->setText("/dados/clientes/loja-centro.fdb");
  RunCommand(window, "BitBtn2");

  // The change log read again from a port where nothing listens: its tab says so.
  qputenv("QARN_CHANGELOG_PORT", "1");
  window.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(2);
  QEventLoop reading;
  QObject::connect(changeLog, &TChangeLogTab::ReadFinished, &reading, &QEventLoop::quit);
  changeLog->ReadChangeLog();
  reading.exec();
  Settle();
  saved = Photograph(window).save(folder + "/window-changelog-failed.png") && saved;
  return saved && dialogs.Saved ? 0 : 1;
}
