// qarn-window-screenshot: pictures of the main window, each tab before and after one update
// command, for the documentation. Usage: qarn-window-screenshot SETTINGS_FILE OUTPUT_FOLDER.
// Run it where the download list "ARQUIVOS.XML" is, and with the QARN_CHANGELOG_* variables
// naming a change-log server, to see both in the pictures. The message boxes are answered at
// once; their texts go to standard output.

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

#include "TChangeLogTab.h"
#include "TDatabaseTab.h"
#include "TDialogs.h"
#include "TFPrincipal.h"
#include "service/TDataMdIbx.h"

namespace {

class TPrintedDialogs : public TDialogs {
 public:
  void ShowMessage(const QString& AText) override { std::printf("%s\n", qPrintable(AText)); }
  void ShowError(const QString& AMessage) override {
    std::printf("%s\n", qPrintable(ErrorBoxText(AMessage)));
  }
  void ShowProblem(const QString& ATitle, const QString& AText, const QString& ADetail) override {
    std::printf("%s\n%s\n%s\n", qPrintable(ATitle), qPrintable(AText), qPrintable(ADetail));
  }
  bool AskYesNo(const QString&) override { return true; }
  bool AskLogin(const QString&, QString&, QString&) override { return false; }
  QString AskOpenFileName(const QString&, const QString&, const QString&) override { return {}; }
  QString AskSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
  bool OpenFile(const QString&) override { return false; }
};

bool SaveTabs(TFPrincipal& AWindow, const QString& AFolder, const QString& AMoment) {
  auto* tabs = AWindow.findChild<QTabWidget*>("PageControl1");
  const int shown = tabs->currentIndex();
  bool saved = true;
  for (int i = 0; i < tabs->count(); ++i) {
    tabs->setCurrentIndex(i);
    QApplication::processEvents();
    const QString name = QString("%1/window-%2-tab%3.png").arg(AFolder, AMoment).arg(i + 1);
    saved = AWindow.grab().save(name) && saved;
  }
  tabs->setCurrentIndex(shown);
  return saved;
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
  TPrintedDialogs dialogs;
  TDataMdIbx connections;
  QTemporaryDir work;  // isql's temporary files and the failure log
  TFPrincipal window(connections, dialogs, TShellPaths{argv[1], work.path().toStdString() + "/"});
  window.show();
  // The show handler runs once the window is shown: the list, then the change log's read.
  QApplication::processEvents();
  auto* changeLog = window.findChild<TChangeLogTab*>("TabSheet3");
  if (changeLog->IsReading()) {
    QEventLoop reading;
    QObject::connect(changeLog, &TChangeLogTab::ReadFinished, &reading, &QEventLoop::quit);
    reading.exec();
  }
  bool saved = SaveTabs(window, folder, "before");

  auto* tab = window.findChild<TDatabaseTab*>("TabSheet2");
  QEventLoop waiting;
  QObject::connect(tab, &TDatabaseTab::UpdateFinished, &waiting, &QEventLoop::quit);
  window.findChild<QPushButton*>("BitBtn2")->click();
  waiting.exec();
  saved = SaveTabs(window, folder, "after") && saved;
  return saved ? 0 : 1;
}
