// qarn-window-screenshot: pictures of the main window as an operator sees it on a real X
// server, window manager frame and boxes included, for the documentation. Usage:
// qarn-window-screenshot SETTINGS_FILE OUTPUT_FOLDER. Run it where the download list
// "ARQUIVOS.XML" is, with the QARN_CHANGELOG_* variables naming a change-log server, on a
// display with a window manager (scripts/screenshot.sh starts both).
//
// Pictures: a first start without settings (no master yet), and "Download" there without a
// download list; each tab once the change log has arrived; the master's "…" with its file
// dialog; the login dialog as a server's refusal of a login brings it up; the preview; an
// update held halfway through its DDL, and its closing box; each tab after it (the log saved
// under a long path); the question of "Desfazer última atualização" and the tab after the
// undo; the box of a backup that failed; the error box of a target that does not exist; the
// change-log tab when its server cannot be reached; a download whose rows go every way (a
// folder made, a file served by a small web server of this program on 127.0.0.1, a 404, a port
// where nothing listens, a drive-letter folder) with its closing box. The other closing boxes
// are answered at once and their texts printed; the boxes and dialogs photographed are the
// real ones, then closed (the file dialog choosing the master it was opened on, the question
// with "Sim"). Qt's Portuguese is loaded, as the program does.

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
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>

#include "QtTranslations.h"
#include "TChangeLogTab.h"
#include "TDatabaseTab.h"
#include "TDownloadTab.h"
#include "TFPrincipal.h"
#include "TQtDialogs.h"
#include "TUpdateRunner.h"
#include "service/TDataMdIbx.h"
#include "service/TUpdateService.h"
#include "settings/BackupSettings.h"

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

  void ShowMessage(const QString& AText) override {
    std::printf("%s\n", qPrintable(AText));
    if (!PhotographNextMessage) return;
    PhotographNextMessage = false;
    PhotographTheNextBox([](QWidget* ABox) { ABox->close(); });
    TQtDialogs::ShowMessage(AText);
  }
  void ShowError(const QString& AMessage) override {
    PhotographTheNextBox([](QWidget* ABox) { ABox->close(); });
    TQtDialogs::ShowError(AMessage);
  }
  void ShowProblem(const QString& ATitle, const QString& AText, const QString& ADetail) override {
    PhotographTheNextBox([](QWidget* ABox) { ABox->close(); });
    TQtDialogs::ShowProblem(ATitle, AText, ADetail);
  }
  bool ShowProblemOffering(const QString& ATitle, const QString& AText, const QString& ADetail,
                           const QString& AAction) override {
    PhotographTheNextBox([](QWidget* ABox) { ABox->close(); });
    return TQtDialogs::ShowProblemOffering(ATitle, AText, ADetail, AAction);
  }
  // The log is saved where SaveLogAs says, without a dialog.
  QString AskSaveFileName(const QString&, const QString&, const QString&) override { return SaveLogAs; }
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
  bool PhotographNextMessage = false;
  QString SaveLogAs;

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

// A web server on 127.0.0.1 for the download picture: any address ending in ".exe" is a small
// file, anything else is not found.
class TLocalFileServer : public QObject {
 public:
  TLocalFileServer() {
    FServer.listen(QHostAddress::LocalHost, 0);
    connect(&FServer, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = FServer.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [socket] { Answer(socket); });
      }
    });
  }
  quint16 Port() const { return FServer.serverPort(); }

 private:
  static void Answer(QTcpSocket* ASocket) {
    QByteArray request = ASocket->property("request").toByteArray() + ASocket->readAll();
    ASocket->setProperty("request", request);
    if (!request.contains("\r\n\r\n")) return;
    const QByteArray path = request.split(' ').value(1);
    const QByteArray body = path.endsWith(".exe") ? QByteArray(180000, 'x') : QByteArray();
    ASocket->write((path.endsWith(".exe") ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                   QByteArray("Content-Length: ") + QByteArray::number(body.size()) +
                   "\r\nConnection: close\r\n\r\n" + body);
    ASocket->disconnectFromHost();
  }

  QTcpServer FServer;
};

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
  LoadQtPortuguese(application);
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
  const QString runFolder = QDir::currentPath();
  {
    // A first start: no settings file yet, so no master; the window says what to do. It was
    // started where there is no download list: "Download" says so.
    QDir::setCurrent(work.path());
    TFPrincipal first(connections, dialogs, TShellPaths{workFolder + "first.ini", workFolder});
    dialogs.SetWindow(&first);
    first.move(24, 24);
    first.show();
    Settle(1500);
    saved = Photograph(first).save(folder + "/window-first-start.png") && saved;
    first.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(0);
    Settle();
    dialogs.NextPicture = "window-downloads-no-list.png";
    first.findChild<QPushButton*>("bDownload")->click();
    QDir::setCurrent(runFolder);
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
  dialogs.NextPicture = "window-update-done.png";
  dialogs.PhotographNextMessage = true;
  go.release();
  waiting.exec();
  Settle();
  // The log saved under a long path: the label beside the button cuts it in the middle.
  const QString logFolder = work.path() + "/logs/clientes/loja-centro/atualizacoes";
  QDir().mkpath(logFolder);
  dialogs.SaveLogAs = logFolder + "/log_atualizacao_loja_centro.txt";
  window.findChild<QPushButton*>("bSaveLog")->click();
  Settle();
  saved = SaveTabs(window, folder, "after") && saved;

  // The update took a backup: undone, with its question on the screen first.
  dialogs.NextPicture = "window-undo-question.png";
  dialogs.AnswerQuestion = true;
  RunCommand(window, "bUndoUpdate");
  Settle();
  saved = Photograph(window).save(folder + "/window-after-undo.png") && saved;

  // A backup folder that cannot be made (under a file): the backup's box, then the folder as
  // it was.
  std::ofstream(workFolder + "um-arquivo") << "x";
  SaveBackupFolder(argv[1], workFolder + "um-arquivo/backups");
  dialogs.NextPicture = "window-backup-failed.png";
  RunCommand(window, "BitBtn2");
  SaveBackupFolder(argv[1], "");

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

  // A download list whose rows go every way, in place of the demo list.
  TLocalFileServer files;
  const QString server = QString("http://127.0.0.1:%1/orvanta/2.1/").arg(files.Port());
  std::ofstream(QDir(runFolder).filePath(TDownloadTab::kListFileName).toStdString())
      << QString(R"(<?xml version="1.0" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="NomeArquivo" fieldtype="string" WIDTH="300"/><FIELD attrname="URL" fieldtype="string" WIDTH="800"/><FIELD attrname="Pasta" fieldtype="string" WIDTH="500"/></FIELDS><PARAMS/></METADATA><ROWDATA>
<ROW NomeArquivo="Orvanta.exe" URL="%1Orvanta.exe" Pasta="Orvanta/Programa"/>
<ROW NomeArquivo="Relatorios.zip" URL="%1Relatorios.zip" Pasta="Orvanta/Relatorios"/>
<ROW NomeArquivo="fbclient.dll" URL="http://127.0.0.1:1/firebird/3.0/fbclient.dll" Pasta="Orvanta"/>
<ROW NomeArquivo="ORVANTA_MASTER.FDB" URL="https://downloads.example.com/orvanta/2.1/ORVANTA_MASTER.FDB" Pasta="C:\Orvanta\Dados"/>
<ROW NomeArquivo="QarnAtualizador.exe" URL="%1QarnAtualizador.exe" Pasta="Orvanta/Programa"/>
</ROWDATA></DATAPACKET>
)").arg(server).toStdString();
  auto* downloads = window.findChild<TDownloadTab*>("TabSheet1");
  downloads->LoadDownloadList();
  window.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(0);
  Settle();
  dialogs.NextPicture = "window-downloads-done.png";
  dialogs.PhotographNextMessage = true;
  QEventLoop downloading;
  QObject::connect(downloads, &TDownloadTab::DownloadFinished, &downloading, &QEventLoop::quit);
  window.findChild<QPushButton*>("bDownload")->click();
  downloading.exec();
  return saved && dialogs.Saved ? 0 : 1;
}
