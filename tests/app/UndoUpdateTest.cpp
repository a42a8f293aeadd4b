// The window's backup: the checkbox "Fazer backup antes de atualizar" and the button
// "Desfazer última atualização", over real embedded databases.

#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "Fixtures.h"
#include "TFbConnection.h"
#include "TempDatabase.h"
#include "UpdateRun.h"
#include "WindowTestSupport.h"
#include "backup/BackupRecord.h"
#include "service/TDataMdIbx.h"

using namespace windowtest;
using testsupport::TTempDatabase;
using testsupport::TTempFolder;

namespace {

// The master is ahead of the target by T's NAME column and by the REF table with its one row, so
// an update changes the target's schema and, when REF is synced, its data.
const char* const kMasterSql =
    "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));\n"
    "CREATE TABLE REF (ID INTEGER NOT NULL PRIMARY KEY);\nINSERT INTO REF VALUES (1);\n";
// The target's single row 5 in T is what a restore must bring back, alongside the schema from
// before the update.
const char* const kTargetSql = "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\nINSERT INTO T VALUES (5);\n";

}  // namespace

class UndoUpdate : public TUpdateWindowTest {
  Q_OBJECT

 private slots:
  // Checks that backups are on by default, that turning them off skips the backup and is saved to
  // the settings file, and that a new window reads that choice back.
  void TheCheckboxIsOnByDefaultRememberedAndOffTakesNoBackup() {
    TTempDatabase master(kMasterSql);
    TTempDatabase target(kTargetSql);
    {
      // The window lives only in this block: destroying it is when the settings are written, and
      // the file is read only after that.
      TUpdateWindow w(FConnections, FDialogs, FFolder->Path(), master.Path(), target.Path(), "");
      auto* box = Control<QCheckBox>(w.Window.get(), "cbBackupBeforeUpdate");
      QCOMPARE(box->text(), QString("Fazer backup antes de atualizar"));
      QVERIFY(box->isChecked());
      box->setChecked(false);
      QVERIFY(w.ClickAndWait());
      QCOMPARE(FDialogs.Messages, QStringList{"Banco Atualizado com Sucesso"});
      QVERIFY(!w.Runner->Result().Backup);
      // With backups off, not even the default backups folder is created.
      QVERIFY(!std::filesystem::exists(FFolder->Path() + "backups"));
      QVERIFY(!Control<QPushButton>(w.Window.get(), "bUndoUpdate")->isEnabled());
    }
    const std::string ini = FFolder->Path() + "QarnAtualizador.Ini";
    // The settings file uses CRLF line endings, so the section and its key are matched together
    // with those separators.
    QVERIFY(testsupport::ReadFile(ini).find("[Backup]\r\nBeforeUpdate=0\r\n") != std::string::npos);
    // A second window built on the same settings file shows the saved choice, not the default.
    auto again = std::make_unique<TFPrincipal>(FConnections, FDialogs, TShellPaths{ini, FFolder->Path()});
    QVERIFY(!Control<QCheckBox>(again.get(), "cbBackupBeforeUpdate")->isChecked());
  }

  void AFailedBackupSaysNothingWasAppliedAndOffersAnotherFolder() {
    TTempDatabase master(kMasterSql);
    TTempDatabase target(kTargetSql);
    TUpdateWindow w(FConnections, FDialogs, FFolder->Path(), master.Path(), target.Path(), "");
    // No folder can be made under a file, whoever runs the test.
    std::ofstream(FFolder->Path() + "a-file") << "x";
    // Written after the window was built, yet the run fails on it, so the backup folder is taken
    // from the file at the run and not at construction.
    std::ofstream(FFolder->Path() + "QarnAtualizador.Ini", std::ios::app)
        << "[Backup]\r\nFolder=" << FFolder->Path() << "a-file/bk\r\n";
    // The operator takes the box's offer and chooses another folder.
    const std::string chosen = FFolder->Path() + "outros-backups";
    std::filesystem::create_directory(chosen);
    // The test dialogs take the problem box's offered action, and their folder picker returns this
    // existing folder.
    FDialogs.TakeProblemAction = true;
    FDialogs.ChosenFileName = QString::fromStdString(chosen);
    QVERIFY(w.ClickAndWait());
    QCOMPARE(FDialogs.Problems.size(), 1);
    const auto& problem = FDialogs.Problems[0];
    QCOMPARE(problem.Title, QString::fromUtf8("Backup antes da atualização"));
    // In the window's terms, one piece of advice; the cause below, under "Detalhes".
    QCOMPARE(problem.Text,
             QString::fromStdString("Banco do cliente (Target): " + target.Path()) +
                 QString::fromUtf8("\nO backup do banco antes da atualização falhou, e nada foi aplicado "
                                   "ao banco.\nEscolha outra pasta para o backup com o botão \"Escolher "
                                   "pasta de backup…\", ou desmarque \"Fazer backup antes de "
                                   "atualizar\" para atualizar sem backup."));
    // The detail opens with the cause, naming the backup folder under the test folder.
    QVERIFY2(problem.Detail.startsWith("Detalhes:\na pasta de backup " + QString::fromStdString(FFolder->Path())),
             qPrintable(problem.Detail));
    // Neither command-line options nor the advice already given in the text are repeated in the
    // detail.
    for (const char* commandLine : {"--no-backup", "--backup-dir", "Nada foi aplicado", "desmarque"})
      QVERIFY2(!problem.Detail.contains(commandLine), qPrintable(problem.Detail));
    QCOMPARE(FDialogs.ProblemActions, QStringList{QString::fromUtf8("Escolher pasta de backup…")});
    // REF is missing from the target, so the DDL that would create it never ran after the failed
    // backup.
    QCOMPARE(target.QueryText("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'REF'"),
             std::string("0"));
    QVERIFY(!Control<QPushButton>(w.Window.get(), "bUndoUpdate")->isEnabled());
    // Nothing was done: the bar shows no percentage.
    QCOMPARE(Control<QProgressBar>(w.Window.get(), "Gauge1")->text(), QString());

    // The folder chosen is kept for the next update, which backs up there.
    const std::string ini = FFolder->Path() + "QarnAtualizador.Ini";
    // The chosen folder replaces the unusable one in the same [Backup] section, read back here
    // before the next run.
    QVERIFY2(testsupport::ReadFile(ini).find("[Backup]\r\nFolder=" + chosen + "\r\n") != std::string::npos,
             testsupport::ReadFile(ini).c_str());
    QVERIFY(w.Log->toPlainText().contains(QString::fromStdString("Pasta de backup escolhida: " + chosen)));
    // Turned off so that a second problem box would not pick a folder again; this run is expected
    // to succeed.
    FDialogs.TakeProblemAction = false;
    QVERIFY(w.ClickAndWait());
    QCOMPARE(FDialogs.Messages, QStringList{"Banco Atualizado com Sucesso"});
    QVERIFY(w.Runner->Result().Backup);
    // rfind from position 0 matches only at the start, so this is a prefix test: the backup file
    // lies in the chosen folder and begins with db-.
    QVERIFY(w.Runner->Result().Backup->File.rfind(chosen + "/db-", 0) == 0);
  }

  // Checks that the undo button and its tooltip depend on which database the Target field names,
  // and on the backup record on disk.
  void TheUndoButtonFollowsTheTargetField() {
    TTempDatabase master(kMasterSql);
    TTempDatabase target(kTargetSql);
    // A separate file with the same schema: no backup is recorded for it.
    TTempDatabase other(kTargetSql);
    TUpdateWindow w(FConnections, FDialogs, FFolder->Path(), master.Path(), target.Path(), "");
    auto* undo = Control<QPushButton>(w.Window.get(), "bUndoUpdate");
    const QString none = "Nenhum backup registrado para o banco do campo Target";
    QVERIFY(!undo->isEnabled());
    QCOMPARE(undo->toolTip(), none);
    QVERIFY(w.ClickAndWait());
    const auto backup = w.Runner->Result().Backup;
    QVERIFY(backup);
    const QString offered = QString::fromStdString("Restaura o backup de " + RecordTime(backup->Time) +
                                                   ", o último deste banco: " + backup->File);
    QVERIFY(undo->isEnabled());
    QCOMPARE(undo->toolTip(), offered);

    // Another customer in the field: nothing of the first one is offered.
    w.Target->setText(QString::fromStdString(other.Path()));
    QVERIFY(!undo->isEnabled());
    QCOMPARE(undo->toolTip(), none);
    // The first one again, under another name of the same file.
    w.Target->setText(QString::fromStdString("localhost:" + target.Path()));
    QVERIFY(undo->isEnabled());
    QCOMPARE(undo->toolTip(), offered);
    // An empty field names no database, so there is nothing to undo.
    w.Target->clear();
    QVERIFY(!undo->isEnabled());

    // A window opened later finds the backup in the record.
    auto again = std::make_unique<TFPrincipal>(
        FConnections, FDialogs, TShellPaths{FFolder->Path() + "QarnAtualizador.Ini", FFolder->Path()});
    // A window built later, on the same settings and folder, still offers the backup, so the
    // record outlives the first window.
    auto* undoAgain = Control<QPushButton>(again.get(), "bUndoUpdate");
    QVERIFY(undoAgain->isEnabled());
    QCOMPARE(undoAgain->toolTip(), offered);
  }

  void UndoAsksNamingTheDatabaseAndTheBackupThenRestores() {
    TTempDatabase master(kMasterSql);
    TTempDatabase target(kTargetSql);
    // The target's schema from before the update, which the restore must give back.
    const std::string before = testsupport::ComparableSchema(target.Path());
    // REF is synced this time, so the update also copies its one row into the target.
    TUpdateWindow w(FConnections, FDialogs, FFolder->Path(), master.Path(), target.Path(), "REF");
    w.Window->show();
    auto* undo = Control<QPushButton>(w.Window.get(), "bUndoUpdate");
    QCOMPARE(undo->text(), QString::fromUtf8("Desfazer última atualização"));
    QVERIFY(!undo->isEnabled());
    QVERIFY(w.ClickAndWait());
    const auto backup = w.Runner->Result().Backup;
    QVERIFY(backup);
    // Without a folder in the settings, backups go to a backups folder under the test folder.
    QVERIFY(backup->File.rfind(FFolder->Path() + "backups/db-", 0) == 0);
    QVERIFY(undo->isEnabled());
    QCOMPARE(target.QueryText("SELECT COUNT(*) FROM REF"), std::string("1"));

    // "Não" changes nothing. The backup's time is ISO 8601 whatever the user's locale.
    TQtEnvironment environment;
    environment.Set("LC_ALL", "en_US.UTF-8");
    // The test dialogs answer the confirmation with "Não".
    FDialogs.AnswerYes = false;
    QTest::mouseClick(undo, Qt::LeftButton);
    QCOMPARE(FDialogs.Questions.size(), 1);
    const QString question = FDialogs.Questions[0];
    QVERIFY2(question.contains(QString::fromStdString("Banco: " + target.Path())), qPrintable(question));
    // The time sits between "Backup de " and the file path, as date and time with seconds,
    // whatever LC_ALL says.
    QVERIFY2(QRegularExpression(QRegularExpression::escape("\nBackup de ") +
                                "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}: " +
                                QRegularExpression::escape(QString::fromStdString(backup->File)) + "\n")
                 .match(question)
                 .hasMatch(),
             qPrintable(question));
    QVERIFY2(question.contains(QString::fromStdString("Backup de " + RecordTime(backup->Time) + ": ")),
             qPrintable(question));
    // Declining left the updated data in place.
    QCOMPARE(target.QueryText("SELECT COUNT(*) FROM REF"), std::string("1"));

    // While another connection is on the database, the restore is refused and can be tried again.
    FDialogs.AnswerYes = true;
    {
      // The extra attachment is held only for the click and closed at the block's end, so the
      // retry below finds the database free.
      auto other = target.Connect();
      QVERIFY(w.ClickAndWait(undo));
    }
    QCOMPARE(FDialogs.Problems.size(), 1);
    QCOMPARE(FDialogs.Problems[0].Title, QString::fromUtf8("Desfazer última atualização"));
    // The refusal counts the other attachments, here exactly one.
    QVERIFY2(FDialogs.Problems[0].Detail.contains("esta em uso por 1 outra(s) conexao(oes)"),
             qPrintable(FDialogs.Problems[0].Detail));
    // After a refused restore both the undo and the update buttons are usable again.
    QVERIFY(undo->isEnabled());
    QVERIFY(w.Button->isEnabled());

    QVERIFY(w.ClickAndWait(undo));
    // Two messages: the update's success first, then the restore's.
    QCOMPARE(FDialogs.Messages.size(), 2);
    QVERIFY2(FDialogs.Messages[1].startsWith(QString::fromStdString(
                 "Banco restaurado do backup de " + RecordTime(backup->Time) + ".")),
             qPrintable(FDialogs.Messages[1]));
    // The schema matches the snapshot and T holds only 5, so the restore replaced the updated
    // database with the backup's contents.
    QCOMPARE(testsupport::ComparableSchema(target.Path()), before);
    QCOMPARE(target.QueryText("SELECT LIST(ID) FROM T"), std::string("5"));
    // The restore is logged exactly once.
    QVERIFY(PaneLines(w.Log).filter("Banco restaurado do backup").size() == 1);
    // Undone: nothing is left to undo until the next update takes a backup.
    QVERIFY(!undo->isEnabled());
  }
};

QTEST_MAIN(UndoUpdate)
#include "UndoUpdateTest.moc"
