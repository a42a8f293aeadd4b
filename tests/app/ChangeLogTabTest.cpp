// The tab "Alterações do Sistema" against a real MariaDB server on 127.0.0.1, and the window's
// show handler: the change log is read on a worker once the window is shown, whatever
// happened to the download list, and how the read stands or ended is said in the tab, never
// in a box.

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <optional>

#include "ChangeLogServer.h"
#include "LoopbackSockets.h"
#include "TChangeLogReadTask.h"
#include "TChangeLogTab.h"
#include "TFPrincipal.h"
#include "TempDatabase.h"
#include "WindowTestSupport.h"
#include "service/TDataMdIbx.h"

using namespace windowtest;
using testsupport::TChangeLogServer;
using testsupport::TClosedPort;
using testsupport::TMariaDbServer;
using testsupport::TSilentListener;
using testsupport::TTempFolder;

namespace {

constexpr int kReadTimeoutMs = 30000;

// "Versão 2.1: correção de relatórios" and a second line, in UTF-8 with Windows line ends.
const std::string kAccentedText =
    "Vers\xC3\xA3o 2.1: corre\xC3\xA7\xC3\xA3o de relat\xC3\xB3rios\r\n- \xC3\x89 mais r\xC3\xA1pido.";


}  // namespace

class ChangeLogTab : public QObject {
  Q_OBJECT

 private:
  void UseServer(const TChangeLogSettings& ASettings) { UseChangeLogServer(*FEnvironment, ASettings); }
  // The change-log server of this test process, with its table made anew and empty.
  TChangeLogServer& Server() {
    if (std::string missing = TMariaDbServer::MissingPrograms(); !missing.empty())
      qFatal("%s", missing.c_str());
    if (!FServer)
      FServer = std::make_unique<TChangeLogServer>();
    else
      FServer->ResetDatabase();
    UseServer(FServer->Settings());
    return *FServer;
  }
  // A window over the test's folder (no download list there unless a test writes one).
  std::unique_ptr<TFPrincipal> NewWindow() {
    auto window = std::make_unique<TFPrincipal>(
        FConnections, FDialogs, TShellPaths{FFolder->Path() + "none.ini", FFolder->Path()});
    FDialogs.Window = window.get();
    return window;
  }
  // Shows the window and waits until the change-log read has ended and its box is closed.
  static bool ShowAndRead(TFPrincipal& AWindow) {
    QSignalSpy read(Control<TChangeLogTab>(&AWindow, "TabSheet3"), &TChangeLogTab::ReadFinished);
    AWindow.show();
    return read.wait(kReadTimeoutMs);
  }
  static QString PaneText(QWidget* AWindow) {
    return Control<QPlainTextEdit>(AWindow, "MemoAlteracoes")->toPlainText();
  }
  // After a failed read: the pane says so and why, "Tentar novamente" is offered, and no box
  // came up.
  void VerifyReadFailedShown(QWidget* AWindow, const QString& AWhy) {
    const QString text = PaneText(AWindow);
    QVERIFY2(text.startsWith(QString::fromUtf8("Não foi possível ler as alterações do sistema.\n\n") + AWhy),
             qPrintable(text));
    auto* retry = Control<QPushButton>(AWindow, "bRetryChangeLog");
    QVERIFY(retry->isVisibleTo(Control<TChangeLogTab>(AWindow, "TabSheet3")));
    QVERIFY(retry->isEnabled());
    QVERIFY(FDialogs.Problems.isEmpty());
    QVERIFY(FDialogs.Errors.isEmpty());
    QVERIFY(FDialogs.Messages.isEmpty());
  }
  // "Erro de Conexão" in the tab: the reason below it, what it means, no password.
  void VerifyConnectionErrorShown(QWidget* AWindow) {
    VerifyReadFailedShown(AWindow, QString::fromUtf8("Erro de Conexão\nMotivo: "));
    const QString text = PaneText(AWindow);
    QVERIFY(text.contains(QString::fromUtf8("A atualização do banco não depende dele.")));
    QVERIFY(!text.contains("Segredo-123"));
  }
  static QLabel* Status(QWidget* AWindow) { return Control<QLabel>(AWindow, "lChangeLogStatus"); }

  static inline std::unique_ptr<TChangeLogServer> FServer;
  std::unique_ptr<TTempFolder> FFolder;
  QString FStartFolder;
  std::unique_ptr<TQtEnvironment> FEnvironment;
  TDataMdIbx FConnections;
  TRecordingDialogs FDialogs;

 private slots:
  void init() {
    FFolder = std::make_unique<TTempFolder>();
    FStartFolder = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(FFolder->Path()));
    WriteDownloadList(FFolder->Path() + "ARQUIVOS.XML", {});
    FEnvironment = std::make_unique<TQtEnvironment>();
    FEnvironment->Set("QARN_CHANGELOG_HOST", "");
  }
  void cleanup() {
    QDir::setCurrent(FStartFolder);
    FDialogs = TRecordingDialogs();
    FEnvironment.reset();
    FFolder.reset();
  }
  void cleanupTestCase() { FServer.reset(); }

  void ThePaneAndNoReadWithoutAServer() {
    WriteDownloadList(FFolder->Path() + "ARQUIVOS.XML", {{"a.bin", "http://127.0.0.1:1/a", ""}});
    auto window = NewWindow();
    auto* pane = Control<QPlainTextEdit>(window.get(), "MemoAlteracoes");
    QVERIFY(pane->isReadOnly());
    QCOMPARE(pane->palette().color(QPalette::Base), QColor(Qt::black));
    QCOMPARE(pane->palette().color(QPalette::Text), QColor(255, 255, 0));
    QCOMPARE(pane->font().family(), QString("Arial"));
    QCOMPARE(pane->font().pointSize(), 8);
    QCOMPARE(pane->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(pane->wordWrapMode(), QTextOption::WordWrap);
    QCOMPARE(pane->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    auto* tabs = Control<QTabWidget>(window.get(), "PageControl1");
    tabs->setCurrentIndex(2);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(pane->size(), tabs->currentWidget()->size());  // it fills the tab
    QVERIFY(!Control<QPushButton>(window.get(), "bRetryChangeLog")->isVisibleTo(window.get()));

    // No host configured: once the show handler has run (the list is in the grid), nothing
    // is being read and nothing has been said.
    QTRY_COMPARE(Control<QTableView>(window.get(), "DBGrid1")->model()->rowCount(), 1);
    QVERIFY(!Control<TChangeLogTab>(window.get(), "TabSheet3")->IsReading());
    QVERIFY(pane->toPlainText().isEmpty());
    QVERIFY(FDialogs.Messages.isEmpty());
    QVERIFY(FDialogs.Errors.isEmpty());
  }

  void RowOneIsShownAsItIs_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("accented, two lines")
        << QByteArray::fromStdString(kAccentedText)
        << QString::fromUtf8("Versão 2.1: correção de relatórios\n- É mais rápido.");
    QString hundredKb;
    for (int i = 0; hundredKb.size() < 100 * 1024; ++i)
      hundredKb += QString::fromUtf8("Alteração número %1 do sistema.\n").arg(i);
    QTest::newRow("100 KB") << hundredKb.toUtf8() << hundredKb;
  }
  void RowOneIsShownAsItIs() {
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    TChangeLogServer& server = Server();
    server.InsertRow(2, "outra linha");
    server.InsertRow(1, stored.toStdString());
    auto window = NewWindow();
    QVERIFY(ShowAndRead(*window));
    QCOMPARE(PaneText(window.get()), shown);
    QVERIFY(FDialogs.Messages.isEmpty());
    QVERIFY(FDialogs.Errors.isEmpty());
    // The connection stays with the window.
    QVERIFY(!Control<TChangeLogTab>(window.get(), "TabSheet3")->IsReading());
  }

  void NoRowOneLeavesThePaneEmptyWithoutAWord() {
    Server().InsertRow(2, "outra linha");
    auto window = NewWindow();
    QVERIFY(ShowAndRead(*window));
    QVERIFY(PaneText(window.get()).isEmpty());
    QVERIFY(FDialogs.Messages.isEmpty());
    QVERIFY(FDialogs.Errors.isEmpty());
  }

  void AMissingTableShowsTheServersMessageInTheTab() {
    Server().Server().Execute(std::string("DROP TABLE ") + TChangeLogServer::kDatabase +
                              ".LOGALTERACOES");
    auto window = NewWindow();
    QVERIFY(ShowAndRead(*window));
    VerifyReadFailedShown(window.get(), QString("Mensagem do servidor:\nTable '%1.LOGALTERACOES' "
                                                "doesn't exist")
                                            .arg(TChangeLogServer::kDatabase));
  }

  void NothingListeningShowsErroDeConexaoAndTryingAgainReads() {
    TClosedPort port;
    UseServer({"127.0.0.1", port.Port(), "qarn_changelog", "qarn_reader", "Segredo-123"});
    auto window = NewWindow();
    QVERIFY(ShowAndRead(*window));
    VerifyConnectionErrorShown(window.get());

    // "Tentar novamente" against a server that does not answer yet: it stays in its place,
    // unavailable, and the tab says it is reading.
    TSilentListener listener;
    UseServer({"127.0.0.1", listener.Port(), "qarn_changelog", "qarn_reader", "Segredo-123"});
    auto* tab = Control<TChangeLogTab>(window.get(), "TabSheet3");
    Control<QTabWidget>(window.get(), "PageControl1")->setCurrentIndex(2);
    auto* retry = Control<QPushButton>(window.get(), "bRetryChangeLog");
    QSignalSpy read(tab, &TChangeLogTab::ReadFinished);
    retry->setFocus();
    QTest::keyClick(retry, Qt::Key_Return);  // Enter on the focused button
    QVERIFY(tab->IsReading());
    QVERIFY(retry->isVisibleTo(tab) && !retry->isEnabled());
    QCOMPARE(Status(window.get())->text(), QString::fromUtf8("Lendo as alterações do sistema no servidor…"));
    QVERIFY(Status(window.get())->isVisibleTo(tab));
    listener.AwaitClient();
    listener.Close();
    QVERIFY(read.wait(kReadTimeoutMs));
    VerifyConnectionErrorShown(window.get());

    // The server is back: the pane shows the text alone.
    Server().InsertRow(1, kAccentedText);
    QTest::keyClick(retry, Qt::Key_Return);
    QVERIFY(read.wait(kReadTimeoutMs));
    QVERIFY(PaneText(window.get()).startsWith(QString::fromUtf8("Versão 2.1")));
    QVERIFY(!retry->isVisibleTo(tab));
    QVERIFY(!Status(window.get())->isVisibleTo(tab));
    QVERIFY(FDialogs.Problems.isEmpty());
  }

  void ClosingTheWindowNeverWaitsForAPendingRead() {
    TSilentListener listener;
    UseServer({"127.0.0.1", listener.Port(), "qarn_changelog", "qarn_reader", "Segredo-123"});
    auto window = NewWindow();
    window->show();
    QTRY_VERIFY(Control<TChangeLogTab>(window.get(), "TabSheet3")->IsReading());
    listener.AwaitClient();
    const int running = TChangeLogReadTask::Running();
    QVERIFY(running > 0);
    // The server has not said a word: a window that waited for the read would still be here.
    window.reset();
    QCOMPARE(TChangeLogReadTask::Running(), running);

    // The read ends by itself once the server goes, and its outcome reaches nobody.
    listener.Close();
    QTRY_COMPARE_WITH_TIMEOUT(TChangeLogReadTask::Running(), running - 1, kReadTimeoutMs);
    QVERIFY(FDialogs.Problems.isEmpty());
    QVERIFY(FDialogs.Errors.isEmpty());
  }

  void AServerThatDoesNotAnswerNeverHoldsTheWindowBack() {
    TSilentListener listener;
    UseServer({"127.0.0.1", listener.Port(), "qarn_changelog", "qarn_reader", "Segredo-123"});
    auto window = NewWindow();
    QSignalSpy read(Control<TChangeLogTab>(window.get(), "TabSheet3"), &TChangeLogTab::ReadFinished);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(Control<TChangeLogTab>(window.get(), "TabSheet3")->IsReading());
    listener.AwaitClient();
    // The read waits for the server's first word; the window is on the screen and works.
    auto* tabs = Control<QTabWidget>(window.get(), "PageControl1");
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                      tabs->tabBar()->tabRect(2).center());
    QCOMPARE(tabs->currentIndex(), 2);
    QVERIFY(FDialogs.Problems.isEmpty());

    QVERIFY(Status(window.get())->text().startsWith("Lendo"));

    listener.Close();
    QVERIFY(read.wait(kReadTimeoutMs));
    VerifyConnectionErrorShown(window.get());
  }

  void AMissingDownloadListDoesNotKeepTheChangeLogFromBeingRead() {
    Server().InsertRow(1, kAccentedText);
    std::remove((FFolder->Path() + "ARQUIVOS.XML").c_str());
    auto window = NewWindow();
    QVERIFY(ShowAndRead(*window));
    QVERIFY(FDialogs.Errors.isEmpty());
    QVERIFY(Control<QLabel>(window.get(), "lListStatus")->text().startsWith("Nenhuma lista"));
    QCOMPARE(Control<QTableView>(window.get(), "DBGrid1")->model()->rowCount(), 0);
    QVERIFY(PaneText(window.get()).startsWith(QString::fromUtf8("Versão 2.1")));
    QVERIFY(FDialogs.Messages.isEmpty());
  }
};

QTEST_MAIN(ChangeLogTab)
#include "ChangeLogTabTest.moc"
