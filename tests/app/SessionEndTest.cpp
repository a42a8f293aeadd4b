// The window asked to end by the system (SIGTERM at a logout, SIGINT from its terminal,
// SIGHUP when that terminal goes) after it has opened local databases, whose Firebird engine
// takes some of these signals for itself: the window closes cleanly, a run in progress stopped
// at its next statement boundary, the paths saved and the connections closed.

#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <cstring>
#include <string>

#include "Fixtures.h"
#include "TQtDialogs.h"
#include "TSessionEndSignals.h"
#include "TempDatabase.h"
#include "WindowTestSupport.h"
#include "service/TDataMdIbx.h"

using namespace windowtest;
using testsupport::ReadFile;
using testsupport::TTempDatabase;

namespace {

constexpr int kRunTimeoutMs = TUpdateWindow::kRunTimeoutMs;

const char* const kMasterSql =
    "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20));\n"
    "CREATE TABLE REF (ID INTEGER NOT NULL PRIMARY KEY);\nINSERT INTO REF VALUES (1);\n";
const char* const kTargetSql = "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n";

// Tables wide enough that each one's statement fills a batch of its own: a run can stop after
// each of them.
std::string WideTables(int ACount) {
  std::string wide;
  for (int c = 0; c < 900; ++c) {
    std::string name = "C" + std::to_string(c);
    wide += ", " + name + std::string(30 - name.size(), 'X') + " INTEGER";
  }
  std::string tables;
  for (int t = 1; t <= ACount; ++t) tables += "CREATE TABLE A" + std::to_string(t) + " (X INTEGER" + wide + ");\n";
  return tables;
}

}  // namespace

class SessionEnd : public TUpdateWindowTest {
  Q_OBJECT

 private slots:
  void ASignalAfterLocalDatabasesWereOpenedClosesTheWindowAndSavesThePaths() {
    TTempDatabase master(kMasterSql);
    TTempDatabase target(kTargetSql);
    // As the program does: taken before any database is opened.
    TSessionEndSignals sessionEnd;
    const std::string ini = FFolder->Path() + "QarnAtualizador.Ini";
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
      const QString name = QString::fromUtf8(sigabbrev_np(signal));
      TUpdateWindow w = NewWindow(master.Path(), target.Path());
      connect(&sessionEnd, &TSessionEndSignals::Received, w.Window.get(), &TFPrincipal::EndSession);
      w.Window->show();
      QVERIFY(QTest::qWaitForWindowExposed(w.Window.get()));
      // Both databases opened embedded, in this process. After the signal before it, they
      // still open: the engine did not shut down on it.
      QVERIFY(w.ClickAndWait(w.Preview));
      QVERIFY2(FDialogs.Problems.isEmpty(), qPrintable(name));
      QVERIFY(PaneLines(w.Log).last().startsWith("O script faria"));
      // What the fields say when the signal comes is what the settings keep.
      const std::string other = FFolder->Path() + "outro-" + name.toStdString() + ".fdb";
      w.Target->setText(QString::fromStdString(other));

      kill(getpid(), signal);
      QTRY_VERIFY2(!w.Window->isVisible(), qPrintable(name));
      QVERIFY(FDialogs.SessionEnded);
      QVERIFY(FDialogs.Questions.isEmpty());
      w.Window.reset();  // the program's end: the settings are saved
      QVERIFY2(ReadFile(ini).find("TargetDB=" + other + "\r\n") != std::string::npos, ReadFile(ini).c_str());
      QVERIFY(!FConnections.IBDatabase1.IsOpen() && !FConnections.IBDatabase2.IsOpen());
      FDialogs.SessionEnded = false;
    }
  }

  void ASignalDuringAnUpdateStopsItAtItsNextStatementThenTheWindowCloses() {
    TTempDatabase master(WideTables(4));
    TTempDatabase target("CREATE TABLE T (ID INTEGER);\n");
    TSessionEndSignals sessionEnd;
    TUpdateWindow w = NewWindow(master.Path(), target.Path());
    connect(&sessionEnd, &TSessionEndSignals::Received, w.Window.get(), &TFPrincipal::EndSession);
    w.Window->show();
    TStageHold hold(w.Runner, TUpdatePhase::ApplyingDdl, 2);
    QTest::mouseClick(w.Button, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(hold.Reached(), kRunTimeoutMs);

    kill(getpid(), SIGTERM);
    // Asked nothing: the run is told to stop, and the window waits for it.
    QTRY_VERIFY(PaneLines(w.Log).contains("Encerramento pedido pelo sistema."));
    QVERIFY(w.Window->isVisible());
    QVERIFY(w.Tab->IsUpdating());
    QVERIFY(FDialogs.Questions.isEmpty());
    hold.Release();
    QTRY_VERIFY_WITH_TIMEOUT(!w.Window->isVisible(), kRunTimeoutMs);
    QVERIFY(w.Runner->Result().Cancelled);
    QVERIFY(w.Runner->Result().ErrorMessage.empty());
    QVERIFY(w.Log->toPlainText().contains("[CANCELADO] Atualizacao interrompida apos 2 de 4 comando(s)"));
    // No box waits for anyone, and the connections are closed.
    QVERIFY(FDialogs.Messages.isEmpty());
    QVERIFY(FDialogs.Problems.isEmpty());
    QVERIFY(!FConnections.IBDatabase1.IsOpen() && !FConnections.IBDatabase2.IsOpen());
    w.Window.reset();
    const std::string ini = ReadFile(FFolder->Path() + "QarnAtualizador.Ini");
    QVERIFY(ini.find("TargetDB=" + target.Path() + "\r\n") != std::string::npos);
    // What ran is committed and the target is free: another process reads it.
    QCOMPARE(target.QueryText("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING 'A'"),
             std::string("2"));
  }

  void AnOpenBoxIsClosedAsItsCancelWouldAndNoOtherComesUp() {
    TQtDialogs dialogs;
    // The question is open when the session ends: it is answered "Não".
    QTimer::singleShot(200, [&] {
      QVERIFY(QApplication::activeModalWidget());
      dialogs.EndSession();
    });
    QVERIFY(!dialogs.AskYesNo("Desfazer a última atualização?"));
    QVERIFY(!QApplication::activeModalWidget());
    // From then on no box comes up to hold the end back.
    QElapsedTimer clock;
    clock.start();
    dialogs.ShowMessage("Banco Atualizado com Sucesso");
    dialogs.ShowProblem("Backup antes da atualização", "Nada foi aplicado.", "");
    QVERIFY(!dialogs.AskYesNo("Cancelar a atualização e fechar a janela?"));
    QString user = "SYSDBA", password;
    QVERIFY(!dialogs.AskLogin("servidor:/dados/x.fdb", "", user, password));
    QVERIFY(dialogs.AskOpenFileName("Banco master", "/", "*").isEmpty());
    QVERIFY(clock.elapsed() < 5000);
  }
};

QTEST_MAIN(SessionEnd)
#include "SessionEndTest.moc"
