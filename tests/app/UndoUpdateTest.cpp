// The window's backup: the checkbox "Fazer backup antes de atualizar" and the button
// "Desfazer última atualização", over real embedded databases.

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "Fixtures.h"
#include "TFbConnection.h"
#include "TempDatabase.h"
#include "UpdateRun.h"
#include "WindowTestSupport.h"
#include "platform/Platform.h"
#include "service/TDataMdIbx.h"

using namespace windowtest;
using testsupport::TTempDatabase;
using testsupport::TTempFolder;

namespace {

const char* const kMasterSql =
    "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));\n"
    "CREATE TABLE REF (ID INTEGER NOT NULL PRIMARY KEY);\nINSERT INTO REF VALUES (1);\n";
const char* const kTargetSql = "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\nINSERT INTO T VALUES (5);\n";

}  // namespace

class UndoUpdate : public TUpdateWindowTest {
  Q_OBJECT

 private slots:
  void TheCheckboxIsOnByDefaultRememberedAndOffTakesNoBackup() {
    TTempDatabase master(kMasterSql);
    TTempDatabase target(kTargetSql);
    {
      TUpdateWindow w(FConnections, FDialogs, FFolder->Path(), master.Path(), target.Path(), "");
      auto* box = Control<QCheckBox>(w.Window.get(), "cbBackupBeforeUpdate");
      QCOMPARE(box->text(), QString("Fazer backup antes de atualizar"));
      QVERIFY(box->isChecked());
      box->setChecked(false);
      QVERIFY(w.ClickAndWait());
      QCOMPARE(FDialogs.Messages, QStringList{"Banco Atualizado com Sucesso"});
      QVERIFY(!w.Runner->Result().Backup);
      QVERIFY(!std::filesystem::exists(FFolder->Path() + "backups"));
      QVERIFY(!Control<QPushButton>(w.Window.get(), "bUndoUpdate")->isEnabled());
    }
    const std::string ini = FFolder->Path() + "QarnAtualizador.Ini";
    QVERIFY(testsupport::ReadFile(ini).find("[Backup]\r\nBeforeUpdate=0\r\n") != std::string::npos);
    auto again = std::make_unique<TFPrincipal>(FConnections, FDialogs, TShellPaths{ini, FFolder->Path()});
    QVERIFY(!Control<QCheckBox>(again.get(), "cbBackupBeforeUpdate")->isChecked());
  }

  void AFailedBackupSaysNothingWasAppliedAndHowToGoOnWithoutIt() {
    TTempDatabase master(kMasterSql);
    TTempDatabase target(kTargetSql);
    TUpdateWindow w(FConnections, FDialogs, FFolder->Path(), master.Path(), target.Path(), "");
    // No folder can be made under a file, whoever runs the test.
    std::ofstream(FFolder->Path() + "a-file") << "x";
    std::ofstream(FFolder->Path() + "QarnAtualizador.Ini", std::ios::app)
        << "[Backup]\r\nFolder=" << FFolder->Path() << "a-file/bk\r\n";
    QVERIFY(w.ClickAndWait());
    QCOMPARE(FDialogs.Problems.size(), 1);
    const auto& problem = FDialogs.Problems[0];
    QCOMPARE(problem.Title, QString::fromUtf8("Backup antes da atualização"));
    QVERIFY2(problem.Text.contains(QString::fromUtf8("falhou, e nada foi aplicado ao banco")), qPrintable(problem.Text));
    QVERIFY2(problem.Text.contains(QString::fromUtf8("desmarque \"Fazer backup antes de atualizar\"")),
             qPrintable(problem.Text));
    QVERIFY2(problem.Detail.contains("a pasta de backup"), qPrintable(problem.Detail));
    QCOMPARE(target.QueryText("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'REF'"),
             std::string("0"));
    QVERIFY(!Control<QPushButton>(w.Window.get(), "bUndoUpdate")->isEnabled());
  }

  void UndoAsksNamingTheDatabaseAndTheBackupThenRestores() {
    TTempDatabase master(kMasterSql);
    TTempDatabase target(kTargetSql);
    const std::string before = testsupport::ComparableSchema(target.Path());
    TUpdateWindow w(FConnections, FDialogs, FFolder->Path(), master.Path(), target.Path(), "REF");
    w.Window->show();
    auto* undo = Control<QPushButton>(w.Window.get(), "bUndoUpdate");
    QCOMPARE(undo->text(), QString::fromUtf8("Desfazer última atualização"));
    QVERIFY(!undo->isEnabled());
    QVERIFY(w.ClickAndWait());
    const auto backup = w.Runner->Result().Backup;
    QVERIFY(backup);
    QVERIFY(backup->File.rfind(FFolder->Path() + "backups/db-", 0) == 0);
    QVERIFY(undo->isEnabled());
    QCOMPARE(target.QueryText("SELECT COUNT(*) FROM REF"), std::string("1"));

    // "Não" changes nothing.
    FDialogs.AnswerYes = false;
    QTest::mouseClick(undo, Qt::LeftButton);
    QCOMPARE(FDialogs.Questions.size(), 1);
    const QString question = FDialogs.Questions[0];
    QVERIFY2(question.contains(QString::fromStdString("Banco: " + target.Path())), qPrintable(question));
    QVERIFY2(question.contains(QString::fromStdString(
                 "Backup de " + platform::FormatLocalDateTime(backup->Time) + ": " + backup->File)),
             qPrintable(question));
    QCOMPARE(target.QueryText("SELECT COUNT(*) FROM REF"), std::string("1"));

    // While another connection is on the database, the restore is refused and can be tried again.
    FDialogs.AnswerYes = true;
    {
      auto other = target.Connect();
      QVERIFY(w.ClickAndWait(undo));
    }
    QCOMPARE(FDialogs.Problems.size(), 1);
    QCOMPARE(FDialogs.Problems[0].Title, QString::fromUtf8("Desfazer última atualização"));
    QVERIFY2(FDialogs.Problems[0].Detail.contains("esta em uso por 1 outra(s) conexao(oes)"),
             qPrintable(FDialogs.Problems[0].Detail));
    QVERIFY(undo->isEnabled());
    QVERIFY(w.Button->isEnabled());

    QVERIFY(w.ClickAndWait(undo));
    QCOMPARE(FDialogs.Messages.size(), 2);
    QVERIFY2(FDialogs.Messages[1].startsWith(QString::fromStdString(
                 "Banco restaurado do backup de " + platform::FormatLocalDateTime(backup->Time) + ".")),
             qPrintable(FDialogs.Messages[1]));
    QCOMPARE(testsupport::ComparableSchema(target.Path()), before);
    QCOMPARE(target.QueryText("SELECT LIST(ID) FROM T"), std::string("5"));
    QVERIFY(PaneLines(w.Log).filter("Banco restaurado do backup").size() == 1);
    // Undone: nothing is left to undo until the next update takes a backup.
    QVERIFY(!undo->isEnabled());
  }
};

QTEST_MAIN(UndoUpdate)
#include "UndoUpdateTest.moc"
