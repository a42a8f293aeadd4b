// The box an update's error brings up, for each cause an operator meets, each made real: the
// side ("Banco do cliente (Target)" or "Banco master") and its path, what was tried and what
// to do in Portuguese, Firebird's own message below; the result pane's "Error: " line.

#include <QProcess>
#include <QtTest>
#include <fstream>

#include "FirebirdServer.h"
#include "Fixtures.h"
#include "LoopbackSockets.h"
#include "TempDatabase.h"
#include "WindowTestSupport.h"
#include "service/TDataMdIbx.h"

using namespace windowtest;
using testsupport::TClosedPort;
using testsupport::TFirebirdServer;
using testsupport::TTempDatabase;
using testsupport::TTempFolder;

namespace {

// Master and target are both built from this same one-table schema, so each row's cause is the
// only thing that sets the two apart.
const char* const kSchema = "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n";
const char* const kServerPassword = "qarn-window-test";

// Another process (isql) attached to a database file embedded, which keeps every other
// process out of it until this object goes.
class THeldDatabase {
 public:
  // The constructor does not return until isql is really attached. It sends a query and reads
  // output until "ATTACHED" comes back. If 30 s pass with no new output, the loop ends anyway and
  // the constructor returns without any error.
  explicit THeldDatabase(const std::string& APath) {
    FIsql.start("isql-fb", {"-q", "-user", "SYSDBA", QString::fromStdString(APath)});
    FIsql.waitForStarted();
    FIsql.write("SELECT 'ATTACHED' FROM RDB$DATABASE;\n");
    QByteArray output;
    while (!output.contains("ATTACHED") && FIsql.waitForReadyRead(30000)) output += FIsql.readAll();
  }
  // Closing isql's input ends its session, which releases the file. A process still running after
  // 30 s is killed, so the hold always ends with the object.
  ~THeldDatabase() {
    FIsql.closeWriteChannel();
    if (!FIsql.waitForFinished(30000)) FIsql.kill();
  }

 private:
  // The running isql process is the hold on the file, so it lasts exactly as long as this object.
  QProcess FIsql;
};

}  // namespace

class UpdateErrorBox : public TUpdateWindowTest {
  Q_OBJECT

 private slots:
  // Each row gives the cause to set up, the box's expected title, a phrase from the Portuguese
  // text that says what was tried, and a fragment expected in Firebird's own message in the
  // detail.
  void EachCauseNamesTheDatabaseAndSaysWhatToDo_data() {
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("tried");
    QTest::addColumn<QString>("message");
    QTest::newRow("file missing") << "missing"
                                  << "Banco do cliente (Target)"
                                  << QString::fromUtf8("não há arquivo nesse caminho")
                                  << "I/O error during \"open\" operation for file";
    QTest::newRow("not a database")
        << "not a database"
        << "Banco do cliente (Target)" << QString::fromUtf8("não é um banco de dados Firebird")
        << "File size is less than expected";
    QTest::newRow("master missing")
        << "master missing"
        << "Banco master" << QString::fromUtf8("ao lado dele escolhe o arquivo") << "No such file or directory";
    QTest::newRow("server unreachable")
        << "unreachable"
        << "Banco do cliente (Target)" << QString::fromUtf8("nenhum servidor respondeu")
        << "Unable to complete network request to host";
    QTest::newRow("in use") << "in use"
                            << "Banco do cliente (Target)"
                            << QString::fromUtf8("aberto por outro programa")
                            << "Database already opened with engine instance";
    QTest::newRow("wrong login") << "wrong login"
                                 << "Banco do cliente (Target)"
                                 << QString::fromUtf8("campos User e Password")
                                 << "Your user name and password are not defined";
  }
  void EachCauseNamesTheDatabaseAndSaysWhatToDo() {
    QFETCH(QString, cause);
    QFETCH(QString, title);
    QFETCH(QString, tried);
    QFETCH(QString, message);
    TTempDatabase master(kSchema);
    TTempDatabase target(kSchema);
    std::string masterPath = master.Path();
    std::string targetPath = target.Path();
    // These are declared before the window, so they are destroyed after it. The lock, the port and
    // the server therefore stay in place for the whole run the click starts.
    std::unique_ptr<THeldDatabase> held;
    std::unique_ptr<TClosedPort> closedPort;
    std::unique_ptr<TFirebirdServer> server;
    if (cause == "missing") {
      // This file name in the temp folder is never created.
      targetPath = FFolder->Path() + "nao-existe.fdb";
    } else if (cause == "not a database") {
      targetPath = FFolder->Path() + "notas.fdb";
      // Plain text under a .fdb name gives Firebird a file that exists but is not a database.
      std::ofstream(targetPath) << "Isto e um texto, nao um banco.\n";
    } else if (cause == "master missing") {
      masterPath = FFolder->Path() + "master-sumiu.fdb";
    } else if (cause == "unreachable") {
      // Typed by hand as host/port:path.
      closedPort = std::make_unique<TClosedPort>();
      // The path is written in host/port:path form, with the port taken from the TClosedPort
      // object and the real target file after the colon.
      targetPath = "127.0.0.1/" + std::to_string(closedPort->Port()) + ":" + target.Path();
    } else if (cause == "in use") {
      held = std::make_unique<THeldDatabase>(target.Path());
    } else if (cause == "wrong login") {
      server = std::make_unique<TFirebirdServer>(kServerPassword);
      // Without a running server this row cannot happen, so it is skipped with the server's stated
      // problem rather than failed.
      if (!server->Running()) QSKIP(server->Problem().c_str());
      targetPath = server->DatabaseName(target.Path());
    }
    TUpdateWindow w(FConnections, FDialogs, FFolder->Path(), masterPath, targetPath, "");
    w.Result->setPlainText("script anterior");

    QVERIFY(w.ClickAndWait());
    // Each cause must bring up exactly one box.
    QCOMPARE(FDialogs.Problems.size(), 1);
    const TRecordingDialogs::TProblem& box = FDialogs.Problems[0];
    const QString path =
        QString::fromStdString(cause == "master missing" ? masterPath : targetPath);
    QCOMPARE(box.Title, title);
    // The side and its path first, then what was tried and what to do.
    QVERIFY2(box.Text.startsWith(title + ": " + path + "\n"), qPrintable(box.Text));
    QVERIFY2(box.Text.contains(tried), qPrintable(box.Text));
    // Two or more line breaks means the path line, the "tried" line and the "what to do" line are
    // separate lines.
    QVERIFY2(box.Text.count('\n') >= 2, qPrintable(box.Text));
    QVERIFY2(box.Detail.startsWith("Mensagem do Firebird:\n") && box.Detail.contains(message),
             qPrintable(box.Detail));
    QVERIFY(!box.Text.contains(kServerPassword) && !box.Detail.contains(kServerPassword));
    // The box came first, over panes that hold nothing of the previous run; then the error
    // line.
    QCOMPARE(FDialogs.ResultPaneAtProblem, QStringList{""});
    // Stripping the fixed header leaves Firebird's bare message, which must be exactly what
    // follows "Error: " in the result pane.
    const QString firebirdMessage = box.Detail.mid(QString("Mensagem do Firebird:\n").size());
    QCOMPARE(w.Result->toPlainText(), "Error: " + firebirdMessage);
    // The failure reaches the operator only through the problem box, never through any other
    // message.
    QVERIFY(FDialogs.Messages.isEmpty());
  }
};

QTEST_MAIN(UpdateErrorBox)
#include "UpdateErrorBoxTest.moc"
