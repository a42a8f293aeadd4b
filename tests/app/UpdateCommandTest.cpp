// A click on "Atualizar Banco" over real embedded master and target databases: the command
// on its worker thread, what the panes and the boxes show, and how it ends.

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "Fixtures.h"
#include "TDatabaseTab.h"
#include "TFPrincipal.h"
#include "TFbStatement.h"
#include "TFbTransaction.h"
#include "TUpdateRunner.h"
#include "TempDatabase.h"
#include "WindowTestSupport.h"
#include "service/TDataMdIbx.h"

using namespace windowtest;
using testsupport::ReadFile;
using testsupport::TTempDatabase;
using testsupport::TTempFolder;

namespace {

constexpr int kRunTimeoutMs = TUpdateWindow::kRunTimeoutMs;

const char* const kTargetSql = "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n";

// A master ahead of the target by a column, a table of reference rows, a procedure (a PSQL
// block for isql) and a view whose one script line is longer than 4096 characters.
std::string MasterSql() {
  return "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));\n"
         "CREATE TABLE REF (ID INTEGER NOT NULL PRIMARY KEY, DESCR VARCHAR(20));\n"
         "INSERT INTO REF VALUES (1, 'um');\nINSERT INTO REF VALUES (2, 'dois');\n"
         "CREATE VIEW V_LONG AS SELECT '" +
         std::string(4500, 'x') +
         "' AS X FROM RDB$DATABASE;\n"
         "SET TERM ^ ;\nCREATE PROCEDURE P_OK RETURNS (N INTEGER) AS BEGIN N = 1; SUSPEND; END^\n"
         "SET TERM ; ^\n";
}


}  // namespace

class UpdateCommand : public QObject {
  Q_OBJECT

 private:
  using TWindow = TUpdateWindow;

  TWindow NewWindow(const std::string& AMaster, const std::string& ATarget,
                    const std::string& ASyncTables = "") {
    return TWindow(FConnections, FDialogs, FFolder->Path(), AMaster, ATarget, ASyncTables);
  }

  std::unique_ptr<TTempFolder> FFolder;  // one per test: settings, isql files, failure log
  TDataMdIbx FConnections;
  TRecordingDialogs FDialogs;

 private slots:
  void init() { FFolder = std::make_unique<TTempFolder>(); }
  void cleanup() {
    FDialogs = TRecordingDialogs();
    FFolder.reset();
  }

  void AClickRunsStructureAndDataWhileTheWindowLives() {
    TTempDatabase master(MasterSql());
    TTempDatabase target(kTargetSql);
    TIsqlGate gate(FFolder->Path());
    TWindow w = NewWindow(master.Path(), target.Path(), "REF");
    w.Window->show();
    QStringList reported;
    connect(w.Window->findChild<TUpdateRunner*>(), &TUpdateRunner::LogLine, this,
            [&](const QString& line) { reported << line; });
    TAtExit releaseGate([&] { gate.Release(); });

    QSignalSpy finished(w.Tab, &TDatabaseTab::UpdateFinished);
    QTest::mouseClick(w.Button, Qt::LeftButton);
    QVERIFY(!w.Button->isEnabled());
    QVERIFY(w.Result->isReadOnly());
    // The command is held at its isql batch: everything shown now was shown while it ran.
    QTRY_VERIFY_WITH_TIMEOUT(w.Log->toPlainText().contains("bloco(s) PSQL via ISQL nativo"),
                             kRunTimeoutMs);
    QVERIFY(w.Log->toPlainText().contains("Executando DDL: ALTER TABLE T ADD NAME VARCHAR(20)"));
    QVERIFY(w.Result->toPlainText().contains("ALTER TABLE T ADD NAME VARCHAR(20);"));
    QVERIFY(!w.Button->isEnabled());
    QVERIFY(FDialogs.Messages.isEmpty());
    w.Tab->AtualizarBD();  // a second command is not taken meanwhile
    // Closing asks first; an operator who keeps the update keeps the window too.
    FDialogs.AnswerYes = false;
    QVERIFY(!w.Window->close());
    QVERIFY(w.Window->isVisible());
    QCOMPARE(FDialogs.Questions.size(), 1);
    QVERIFY(FDialogs.Questions[0].contains(QString::fromUtf8("Cancelar a atualização e fechar")));

    gate.Release();
    QVERIFY(finished.wait(kRunTimeoutMs));
    QCOMPARE(FDialogs.Messages, QStringList{"Banco Atualizado com Sucesso"});
    QVERIFY(w.Window->isVisible());
    QVERIFY(w.Button->isEnabled());
    QVERIFY(!w.Result->isReadOnly());
    QVERIFY(!FConnections.IBDatabase1.IsOpen());
    QVERIFY(!FConnections.IBDatabase2.IsOpen());

    // The log pane holds the engine's lines in order, the closing notice among them.
    QCOMPARE(PaneLines(w.Log), reported);
    QVERIFY(reported.contains("REF: 2 registro(s) sincronizado(s)."));
    // The result pane holds the script, its long line whole, and nothing else.
    const QStringList script = PaneLines(w.Result);
    QVERIFY(script.contains("ALTER TABLE T ADD NAME VARCHAR(20);"));
    QVERIFY(std::any_of(script.begin(), script.end(), [](const QString& line) {
      return line.startsWith("CREATE VIEW V_LONG") && line.size() > 4500;
    }));
    QVERIFY(!w.Result->toPlainText().contains("Error: "));

    QCOMPARE(target.QueryText("SELECT COUNT(*) FROM REF"), std::string("2"));
    QCOMPARE(target.QueryText("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                       "WHERE RDB$RELATION_NAME = 'T' AND RDB$FIELD_NAME = 'NAME'"),
             std::string("NAME"));
    QCOMPARE(target.QueryText("SELECT CHAR_LENGTH(RDB$VIEW_SOURCE) FROM RDB$RELATIONS "
                       "WHERE RDB$RELATION_NAME = 'V_LONG'"),
             master.QueryText("SELECT CHAR_LENGTH(RDB$VIEW_SOURCE) FROM RDB$RELATIONS "
                       "WHERE RDB$RELATION_NAME = 'V_LONG'"));
    QVERIFY(!target.QueryText("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'P_OK'")
                 .empty());
  }

  void AnEmptyTargetPathEndsWithTheErrorBelowThePreviousContent() {
    TTempDatabase master(MasterSql());
    TTempDatabase target(kTargetSql);
    TWindow w = NewWindow(master.Path(), "");
    w.Log->setPlainText("log anterior");
    w.Result->setPlainText("script anterior");

    QVERIFY(w.ClickAndWait());
    // The box names the side and says where the path goes, the message below.
    QCOMPARE(FDialogs.Problems.size(), 1);
    QCOMPARE(FDialogs.Problems[0].Title, QString("Banco do cliente (Target)"));
    QVERIFY(FDialogs.Problems[0].Text.contains("Nenhum caminho foi informado"));
    QCOMPARE(FDialogs.Problems[0].Detail, QString("Mensagem do Firebird:\nDatabase name is missing"));
    QVERIFY(FDialogs.Messages.isEmpty());
    // The box first, then the error line; the panes were not cleared.
    QCOMPARE(FDialogs.ResultPaneAtProblem, QStringList{"script anterior"});
    QCOMPARE(PaneLines(w.Result),
             (QStringList{"script anterior", "Error: Database name is missing"}));
    QCOMPARE(w.Log->toPlainText(), QString("log anterior"));
    QVERIFY(FConnections.IBDatabase1.IsOpen());  // the master stays open
    QVERIFY(!FConnections.IBDatabase2.IsOpen());
    QVERIFY(w.Button->isEnabled());

    // The next command closes it, then runs over the right target.
    w.Target->setText(QString::fromStdString(target.Path()));
    QVERIFY(w.ClickAndWait());
    QCOMPARE(FDialogs.Messages.last(), QString("Banco Atualizado com Sucesso"));
    QVERIFY(!w.Result->toPlainText().contains("anterior"));
    QVERIFY(!w.Log->toPlainText().contains("anterior"));
    QVERIFY(!FConnections.IBDatabase1.IsOpen());
    QVERIFY(!FConnections.IBDatabase2.IsOpen());
  }

  void ASyncTableWithoutPrimaryKeyEndsWithItsError() {
    TTempDatabase master(
        "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n"
        "CREATE TABLE T_NOKEY (A INTEGER);\nINSERT INTO T_NOKEY VALUES (1);\n");
    TTempDatabase target(kTargetSql);
    TWindow w = NewWindow(master.Path(), target.Path(), "T_NOKEY");

    QVERIFY(w.ClickAndWait());
    const QString error = "Tabela T_NOKEY nao tem chave primaria.";
    QCOMPARE(FDialogs.Problems.size(), 1);
    QCOMPARE(FDialogs.Problems[0].Title, QString::fromUtf8("Sincronização de dados"));
    // What to do, and where: the keys of the table in the settings file.
    QVERIFY(FDialogs.Problems[0].Text.contains("TABELA=COLUNA1,COLUNA2"));
    QVERIFY(FDialogs.Problems[0].Text.contains(FFolder->Path().c_str()));
    QCOMPARE(FDialogs.Problems[0].Detail, "Mensagem:\n" + error);
    const QStringList result = PaneLines(w.Result);
    QCOMPARE(result.last(), "Error: " + error);
    QVERIFY(result.first().startsWith("CREATE TABLE T_NOKEY"));  // the script stays above
    QVERIFY(!FConnections.IBDatabase1.IsOpen());
    QVERIFY(!FConnections.IBDatabase2.IsOpen());
  }

  void AFailingBlockEndsWithTheFailureCount() {
    TTempDatabase master(
        "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n"
        // Tables named RDB$... are the server's to the update: the target never gets this one,
        // and the view over it fails in the isql batch.
        "CREATE TABLE \"RDB$MINE\" (A INTEGER);\n"
        "CREATE VIEW V_BAD AS SELECT A FROM \"RDB$MINE\";\n");
    TTempDatabase target(kTargetSql);
    TWindow w = NewWindow(master.Path(), target.Path());

    QVERIFY(w.ClickAndWait());
    // The engine counts what isql reported about the block; the message says how many.
    QCOMPARE(FDialogs.Messages.size(), 1);
    QVERIFY2(QRegularExpression("^Banco atualizado com [1-9][0-9]* falha\\(s\\)\\. Veja o log\\.$")
                 .match(FDialogs.Messages[0])
                 .hasMatch(),
             qPrintable(FDialogs.Messages[0]));
    QVERIFY(!w.Result->toPlainText().contains("Error: "));
    QVERIFY(ReadFile(FFolder->Path() + "erros_atualizacao.log").find("FALHA PSQL (ISQL): ") !=
            std::string::npos);
    // The failure log is a click away.
    auto* open = Control<QPushButton>(w.Window.get(), "bOpenFailureLog");
    QVERIFY(open->isEnabled());
    QTest::mouseClick(open, Qt::LeftButton);
    QCOMPARE(FDialogs.OpenedFiles,
             QStringList{QString::fromStdString(FFolder->Path() + "erros_atualizacao.log")});
  }

  void AnEmptyPasswordAsksForTheLogin() {
    TTempDatabase master(kTargetSql);
    TTempDatabase target(kTargetSql);
    TWindow w = NewWindow(master.Path(), target.Path());
    Control<QLineEdit>(w.Window.get(), "EditTPswd")->setText("");

    QVERIFY(w.ClickAndWait());
    QCOMPARE(FDialogs.LoginQuestions.size(), 1);
    QCOMPARE(FDialogs.LoginQuestions[0].DatabaseName.toStdString(), target.Path());
    QCOMPARE(FDialogs.LoginQuestions[0].User, QString("SYSDBA"));
    QCOMPARE(FDialogs.Problems.size(), 1);
    QCOMPARE(FDialogs.Problems[0].Detail,
             QString("Mensagem do Firebird:\nOperation cancelled at user's request"));
    QCOMPARE(PaneLines(w.Result).last(), QString("Error: Operation cancelled at user's request"));

    FDialogs.AcceptLogin = true;
    FDialogs.LoginUser = "SYSDBA";
    FDialogs.LoginPassword = "entered";
    QVERIFY(w.ClickAndWait());
    QCOMPARE(FDialogs.LoginQuestions.size(), 2);
    QCOMPARE(FDialogs.Messages.last(), QString("Banco Atualizado com Sucesso"));
    // The entered password served that attachment only.
    QCOMPARE(FConnections.IBDatabase2.Params()[1], std::string("password="));
  }
};

QTEST_MAIN(UpdateCommand)
#include "UpdateCommandTest.moc"
