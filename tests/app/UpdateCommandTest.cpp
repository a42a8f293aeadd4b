// A click on "Atualizar Banco" over real embedded master and target databases: the command
// on its worker thread, what the panes and the boxes show, and how it ends.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "FirebirdServer.h"
#include "Fixtures.h"
#include "TRunStatusLine.h"
#include "TDatabaseTab.h"
#include "TFPrincipal.h"
#include "TFbStatement.h"
#include "TFbTransaction.h"
#include "TUpdateRunner.h"
#include "TempDatabase.h"
#include "WindowTestSupport.h"
#include "service/TDataMdIbx.h"
#include "settings/TIniFile.h"
#include "settings/TSettings.h"

using namespace windowtest;
using testsupport::ReadFile;
using testsupport::TFirebirdServer;
using testsupport::TTempDatabase;
using testsupport::TTempFolder;

namespace {

constexpr int kRunTimeoutMs = TUpdateWindow::kRunTimeoutMs;

const char* const kTargetSql = "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n";
const char* const kServerPassword = "qarn-login-test";

// How many of the named tables the database has.
std::string CountTables(const TTempDatabase& ADatabase, const std::string& ANames) {
  return ADatabase.QueryText(
      "SELECT COUNT(*) FROM RDB$RELATIONS WHERE TRIM(RDB$RELATION_NAME) IN (" + ANames + ")");
}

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

class UpdateCommand : public TUpdateWindowTest {
  Q_OBJECT

 private:
  using TWindow = TUpdateWindow;

 private slots:
  void AClickRunsStructureAndDataWhileTheWindowLives() {
    TTempDatabase master(MasterSql());
    TTempDatabase target(kTargetSql);
    TIsqlGate gate(FFolder->Path());
    TWindow w = NewWindow(master.Path(), target.Path(), "REF");
    w.Window->show();
    QStringList reported;
    connect(w.Window->findChild<TUpdateRunner*>(), &TUpdateRunner::LogLines, this,
            [&](const QStringList& lines) { reported << lines; });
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
    // The paths and logins say what the run works on: they take no typing meanwhile.
    auto* masterField = Control<QLineEdit>(w.Window.get(), "fnDatabaseMaster");
    for (const char* name : {"fnDatabaseMaster", "fnDatabaseTarget", "EditMUser", "EditMPswd",
                             "EditTUser", "EditTPswd"}) {
      auto* field = Control<QLineEdit>(w.Window.get(), name);
      const QString before = field->text();
      QVERIFY2(field->isReadOnly(), name);
      QTest::keyClicks(field, "/outro.fdb");
      QCOMPARE(field->text(), before);
    }
    for (const char* name : {"bBrowseMaster", "bBrowseTarget"})
      QVERIFY2(!Control<QPushButton>(w.Window.get(), name)->isEnabled(), name);
    // Closing asks first; an operator who keeps the update keeps the window too.
    FDialogs.AnswerYes = false;
    QVERIFY(!w.Window->close());
    QVERIFY(w.Window->isVisible());
    QCOMPARE(FDialogs.Questions.size(), 1);
    QVERIFY(FDialogs.Questions[0].contains(QString::fromUtf8("Cancelar a atualização e fechar")));

    gate.Release();
    FDialogs.CancelButton = w.Cancel;
    QVERIFY(finished.wait(kRunTimeoutMs));
    QCOMPARE(FDialogs.Messages, QStringList{"Banco Atualizado com Sucesso"});
    QCOMPARE(FDialogs.CancelEnabledAtBox, QList<bool>{false});  // nothing left to cancel
    QVERIFY(w.Window->isVisible());
    QVERIFY(w.Button->isEnabled());
    QVERIFY(!w.Result->isReadOnly());
    QVERIFY(!FConnections.IBDatabase1.IsOpen());
    QVERIFY(!FConnections.IBDatabase2.IsOpen());
    QVERIFY(!w.Target->isReadOnly() && !masterField->isReadOnly());
    QCOMPARE(w.Tab->CurrentSettings().TargetDB, target.Path());
    QCOMPARE(w.Tab->CurrentSettings().MasterDB, master.Path());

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

  void AFailedStartShowsOnlyItsOwnError() {
    TTempDatabase master(MasterSql());
    TTempDatabase target(kTargetSql);
    TWindow w = NewWindow(master.Path(), target.Path());
    auto* bar = Control<QProgressBar>(w.Window.get(), "Gauge1");
    // A preview fills both panes and the bar.
    QVERIFY(w.ClickAndWait(w.Preview));
    QVERIFY(w.Result->toPlainText().contains("ALTER TABLE T ADD NAME"));
    QCOMPARE(bar->value(), bar->maximum());

    // An update of a file that is not there: the box, and nothing of the preview left.
    const std::string missing = FFolder->Path() + "nao-existe.fdb";
    w.Target->setText(QString::fromStdString(missing));
    QVERIFY(w.ClickAndWait());
    QCOMPARE(FDialogs.Problems.size(), 1);
    QCOMPARE(FDialogs.Problems[0].Title, QString("Banco do cliente (Target)"));
    QCOMPARE(FDialogs.ResultPaneAtProblem, QStringList{""});
    const QString error =
        "Error: " + FDialogs.Problems[0].Detail.section("Mensagem do Firebird:\n", 1);
    QVERIFY2(error.contains("nao-existe.fdb"), qPrintable(error));
    QCOMPARE(w.Result->toPlainText(), error);
    QCOMPARE(w.Log->toPlainText(), error);
    // The bar shows no percentage of a run that failed.
    QVERIFY(bar->value() < bar->minimum());
    QCOMPARE(bar->text(), QString());
    QVERIFY(FDialogs.Messages.isEmpty());
    QVERIFY(FConnections.IBDatabase1.IsOpen());  // the master stays open
    QVERIFY(!FConnections.IBDatabase2.IsOpen());

    // The saved log is this run's, headed by the databases it is about.
    FDialogs.ChosenFileName = QString::fromStdString(FFolder->Path() + "log.txt");
    auto* save = Control<QPushButton>(w.Window.get(), "bSaveLog");
    QTest::mouseClick(save, Qt::LeftButton);
    const QStringList saved =
        QString::fromStdString(ReadFile(FFolder->Path() + "log.txt")).split("\r\n");
    QVERIFY2(QRegularExpression("^Log do Orvanta Atualizador, gravado em "
                                "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}[+-][0-9]{2}:[0-9]{2}$")
                 .match(saved[0])
                 .hasMatch(),
             qPrintable(saved[0]));
    QCOMPARE(saved.mid(1), (QStringList{"Banco master: " + QString::fromStdString(master.Path()),
                                        "Banco do cliente (Target): " +
                                            QString::fromStdString(missing),
                                        ""} +
                                           error.split('\n') + QStringList{""}));
    // And the window says where it went.
    QCOMPARE(Control<QLabel>(w.Window.get(), "lSavedLog")->text(),
             "Log gravado em " + FDialogs.ChosenFileName);

    // The next command closes the master, then runs over the right target. The error's
    // status line goes as soon as the path changes: it was about another database.
    auto* status = Control<TRunStatusLine>(w.Window.get(), "lRunStatus");
    QVERIFY(status->text().startsWith("Erro: Banco do cliente (Target)"));
    w.Target->setText(QString::fromStdString(target.Path()));
    QCOMPARE(status->text(), QString());
    QVERIFY(w.ClickAndWait());
    QCOMPARE(FDialogs.Messages.last(), QString("Banco Atualizado com Sucesso"));
    QVERIFY(!w.Result->toPlainText().contains("Error: "));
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
    // What to do, and where: the keys of the table in the settings file, in quotes.
    QVERIFY(FDialogs.Problems[0].Text.contains("Tables=\"T_NOKEY=COLUNA1,COLUNA2\"\n"));
    QVERIFY(FDialogs.Problems[0].Text.contains(FFolder->Path().c_str()));
    QCOMPARE(FDialogs.Problems[0].Detail, "Mensagem:\n" + error);
    const QStringList result = PaneLines(w.Result);
    QCOMPARE(result.last(), "Error: " + error);
    QVERIFY(result.first().startsWith("CREATE TABLE T_NOKEY"));  // the script stays above
    QVERIFY(!FConnections.IBDatabase1.IsOpen());
    QVERIFY(!FConnections.IBDatabase2.IsOpen());
  }

  // The box of a reference table without a key says what to write; written so, with the
  // table's key columns, every row arrives. A key list written without quotes is refused
  // before anything is applied.
  void TheKeyListTheBoxAdvisesSyncsEveryRow() {
    const char* const tables =
        "CREATE TABLE UNIDADES (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(10));\n"
        "CREATE TABLE PRECOS (EMP INTEGER NOT NULL, COD INTEGER NOT NULL, PRECO INTEGER);\n";
    TTempDatabase master(std::string(tables) +
                         "INSERT INTO UNIDADES VALUES (1, 'UN');\n"
                         "INSERT INTO PRECOS VALUES (1, 1, 10);\nINSERT INTO PRECOS VALUES (1, 2, 20);\n"
                         "INSERT INTO PRECOS VALUES (2, 1, 30);\nCREATE TABLE NOVA (ID INTEGER);\n");
    TTempDatabase target(tables);
    TWindow w = NewWindow(master.Path(), target.Path(), "UNIDADES,PRECOS=EMP,COD");
    const std::string ini = FFolder->Path() + "QarnAtualizador.Ini";
    const std::string rows = "SELECT LIST(EMP || '.' || COD || '=' || PRECO, ' ') FROM "
                             "(SELECT * FROM PRECOS ORDER BY EMP, COD)";

    QVERIFY(w.ClickAndWait());
    QCOMPARE(FDialogs.Problems.size(), 1);
    QCOMPARE(FDialogs.Problems[0].Title, QString::fromUtf8("Sincronização de dados"));
    QVERIFY2(FDialogs.Problems[0].Detail.contains("\"PRECOS=EMP,COD\" (colunas-chave)"),
             qPrintable(FDialogs.Problems[0].Detail));
    QCOMPARE(CountTables(target, "'NOVA'"), std::string("0"));  // nothing applied
    QCOMPARE(target.QueryText("SELECT COUNT(*) FROM UNIDADES"), std::string("0"));

    // Without keys: the box tells the line to write.
    TIniFile(ini).WriteString("DataSync", "Tables", "UNIDADES,PRECOS");
    QVERIFY(w.ClickAndWait());
    QCOMPARE(FDialogs.Problems.size(), 2);
    const QRegularExpressionMatch advised =
        QRegularExpression("\n(Tables=.*)\n").match(FDialogs.Problems[1].Text);
    QVERIFY2(advised.hasMatch(), qPrintable(FDialogs.Problems[1].Text));
    QCOMPARE(advised.captured(1), QString("Tables=UNIDADES,\"PRECOS=COLUNA1,COLUNA2\""));
    QCOMPARE(target.QueryText("SELECT COUNT(*) FROM PRECOS"), std::string("0"));

    // The operator writes it with the table's key columns: three rows, as the master has them.
    const QString line = advised.captured(1).replace("COLUNA1,COLUNA2", "EMP,COD");
    TIniFile(ini).WriteString("DataSync", "Tables", line.section('=', 1).toStdString());
    QVERIFY(w.ClickAndWait());
    QCOMPARE(FDialogs.Messages.last(), QString("Banco Atualizado com Sucesso"));
    QCOMPARE(target.QueryText(rows), std::string("1.1=10 1.2=20 2.1=30"));
    QCOMPARE(target.QueryText("SELECT COUNT(*) FROM UNIDADES"), std::string("1"));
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
    // The entered password served that attachment, and fills the field for the next run.
    QCOMPARE(FConnections.IBDatabase2.Params()[1], std::string("password="));
    QCOMPARE(Control<QLineEdit>(w.Window.get(), "EditTPswd")->text(), QString("entered"));
    QVERIFY(w.ClickAndWait());
    QCOMPARE(FDialogs.LoginQuestions.size(), 2);
  }

  // A master chosen with its "…" is kept in the settings file at once and used; until then the
  // window says what to do.
  void AMasterChosenWithTheBrowseButtonIsSavedAndUsed() {
    TTempDatabase master(MasterSql());
    TTempDatabase target(kTargetSql);
    TWindow w = NewWindow("", target.Path());
    w.Window->show();
    QVERIFY(QTest::qWaitForWindowActive(w.Window.get()));
    auto* masterField = Control<QLineEdit>(w.Window.get(), "fnDatabaseMaster");
    auto* browse = Control<QPushButton>(w.Window.get(), "bBrowseMaster");
    QVERIFY(Control<TRunStatusLine>(w.Window.get(), "lRunStatus")
                ->text()
                .startsWith(QString::fromUtf8("Escolha o banco master")));
    QVERIFY(!masterField->placeholderText().isEmpty());
    QCOMPARE(QApplication::focusWidget(), browse);

    FDialogs.ChosenFileName = QString::fromStdString(master.Path());
    QTest::keyClick(browse, Qt::Key_Space);
    QCOMPARE(FDialogs.FileQuestions.size(), 1);
    QCOMPARE(FDialogs.FileQuestions[0].Caption, QString("Banco master"));
    QCOMPARE(masterField->text(), QString::fromStdString(master.Path()));
    QCOMPARE(TSettings::Load(FFolder->Path() + "QarnAtualizador.Ini").MasterDB, master.Path());
    QCOMPARE(QApplication::focusWidget(), w.Target);

    QVERIFY(w.ClickAndWait());
    QCOMPARE(FDialogs.Messages, QStringList{"Banco Atualizado com Sucesso"});
    QCOMPARE(target.QueryText("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE "
                              "RDB$RELATION_NAME = 'T' AND RDB$FIELD_NAME = 'NAME'"),
             std::string("1"));
  }

  // The login typed in the window reaches a server's target and the isql run on it: a refused
  // login asks again (cancelled: the box says where to type it), and the password is neither
  // saved nor logged.
  void ALoginTypedInTheWindowReachesAServerTargetAndItsIsql() {
    TFirebirdServer server(kServerPassword);
    if (!server.Running()) QSKIP(server.Problem().c_str());
    TQtEnvironment environment;
    environment.Set("ISC_USER", "SYSDBA");
    environment.Set("ISC_PASSWORD", "nao-e-esta");
    TTempDatabase master(MasterSql());
    TTempDatabase target(kTargetSql);
    TTempDatabase secondTarget(kTargetSql);
    TWindow w = NewWindow(master.Path(), server.DatabaseName(target.Path()));
    auto* user = Control<QLineEdit>(w.Window.get(), "EditTUser");
    auto* password = Control<QLineEdit>(w.Window.get(), "EditTPswd");
    QCOMPARE(user->text(), QString("SYSDBA"));
    const auto procedureIn = [](const TTempDatabase& ADatabase) {
      return ADatabase.QueryText(
          "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'P_OK'");
    };

    // Refused: asked again, the operator cancels, the box points at the fields.
    QVERIFY(w.ClickAndWait());
    QCOMPARE(FDialogs.LoginQuestions.size(), 1);
    QCOMPARE(FDialogs.LoginQuestions[0].User, QString("SYSDBA"));
    QVERIFY(FDialogs.LoginQuestions[0].Reason.contains("recusou"));
    QCOMPARE(FDialogs.Problems.size(), 1);
    QVERIFY2(FDialogs.Problems[0].Text.contains("campos User e Password"),
             qPrintable(FDialogs.Problems[0].Text));
    QCOMPARE(procedureIn(target), std::string("0"));

    // Typed in the target's field: the connection and isql take it.
    password->selectAll();
    QTest::keyClicks(password, kServerPassword);
    QVERIFY(w.ClickAndWait());
    QCOMPARE(FDialogs.Messages.last(), QString("Banco Atualizado com Sucesso"));
    QCOMPARE(FDialogs.LoginQuestions.size(), 1);
    QCOMPARE(procedureIn(target), std::string("1"));

    // Wrong again on another target: the dialog asks until the server takes the login, which
    // then serves isql and fills the field.
    w.Target->setText(QString::fromStdString(server.DatabaseName(secondTarget.Path())));
    password->setText("outra-errada");
    FDialogs.AcceptLogin = true;
    FDialogs.LoginUser = "SYSDBA";
    FDialogs.LoginPasswords = {"ainda-errada", kServerPassword};
    QVERIFY(w.ClickAndWait());
    QCOMPARE(FDialogs.LoginQuestions.size(), 3);
    QCOMPARE(FDialogs.Messages.last(), QString("Banco Atualizado com Sucesso"));
    QCOMPARE(procedureIn(secondTarget), std::string("1"));
    QCOMPARE(password->text(), QString(kServerPassword));

    // Nowhere in the log, the panes or the settings file.
    for (const QPlainTextEdit* pane : {w.Log, w.Result})
      QVERIFY(!pane->toPlainText().contains(kServerPassword) &&
              !pane->toPlainText().contains("errada"));
    w.Window.reset();
    const std::string settings = ReadFile(FFolder->Path() + "QarnAtualizador.Ini");
    QVERIFY(settings.find(kServerPassword) == std::string::npos);
    QVERIFY(settings.find("nao-e-esta") == std::string::npos);
  }
};

QTEST_MAIN(UpdateCommand)
#include "UpdateCommandTest.moc"
