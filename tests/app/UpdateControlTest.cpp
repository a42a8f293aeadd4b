// What an operator controls of a run over real embedded databases: the preview that applies
// nothing, the cancel (during the DDL and between the blocks of the isql batch) after which a
// second run completes the target, closing the window during a run, and the status line that
// follows the phases.

#include <QProgressBar>
#include <QSignalSpy>
#include <QtTest>
#include <string>

#include "Fixtures.h"
#include "TRunStatusLine.h"
#include "TempDatabase.h"
#include "WindowTestSupport.h"
#include "service/TDataMdIbx.h"

using namespace windowtest;
using testsupport::TTempDatabase;
using testsupport::TTempFolder;

namespace {

constexpr int kRunTimeoutMs = TUpdateWindow::kRunTimeoutMs;

const char* const kNothingToDo = "O script nao faria nada; 0 aviso(s).";

// A column and a table of reference rows for the DDL, three views for isql.
const char* const kMasterWithViewsAndRows =
    "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20));\n"
    "CREATE TABLE REF (ID INTEGER NOT NULL PRIMARY KEY);\n"
    "INSERT INTO REF VALUES (1);\nINSERT INTO REF VALUES (2);\n"
    "CREATE VIEW V1 AS SELECT ID FROM T;\nCREATE VIEW V2 AS SELECT NOME FROM T;\n"
    "CREATE VIEW V3 AS SELECT ID, NOME FROM T;\n";

// How many of the named tables the database has.
std::string CountTables(const TTempDatabase& ADatabase, const std::string& ANames) {
  return ADatabase.QueryText(
      "SELECT COUNT(*) FROM RDB$RELATIONS WHERE TRIM(RDB$RELATION_NAME) IN (" + ANames + ")");
}

}  // namespace

class UpdateControl : public TUpdateWindowTest {
  Q_OBJECT

 private:
  // A second run completes what a cancelled one left, and a preview then finds nothing.
  void VerifyASecondRunCompletes(TUpdateWindow& AWindow) {
    FDialogs.Messages.clear();
    QVERIFY(AWindow.ClickAndWait());
    QCOMPARE(FDialogs.Messages, QStringList{"Banco Atualizado com Sucesso"});
    QVERIFY(AWindow.ClickAndWait(AWindow.Preview));
    QCOMPARE(PaneLines(AWindow.Log).last(), QString(kNothingToDo));
  }

 private slots:
  void PreviewShowsTheScriptAndChangesNothing() {
    // A new table with reference rows, a new column, a narrowing left alone (a warning), a
    // view for isql.
    TTempDatabase master(
        "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20), OBS VARCHAR(30));\n"
        "CREATE TABLE REF (ID INTEGER NOT NULL PRIMARY KEY);\nINSERT INTO REF VALUES (1);\n"
        "CREATE VIEW V_T AS SELECT ID FROM T;\n");
    TTempDatabase target("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40));\n");
    TUpdateWindow w = NewWindow(master.Path(), target.Path(), "REF");
    w.Log->setPlainText("log anterior");

    QVERIFY(w.ClickAndWait(w.Preview));
    // The script and the comparison's log, then the count; no box, no error.
    QVERIFY(w.Result->toPlainText().contains("ALTER TABLE T ADD OBS VARCHAR(30);"));
    QVERIFY(w.Result->toPlainText().contains("CREATE TABLE REF"));
    QVERIFY(!w.Log->toPlainText().contains("log anterior"));
    QVERIFY(w.Log->toPlainText().contains("Comparando "));
    QVERIFY(!w.Log->toPlainText().contains("Executando DDL"));
    const QStringList log = PaneLines(w.Log);
    const int summary = log.indexOf("Visualizacao do script (nada foi aplicado):");
    QVERIFY(summary > 0);
    QVERIFY(log.mid(summary).contains("  -> 1 CREATE TABLE"));
    QVERIFY(log.mid(summary).contains("  -> 1 CREATE VIEW (PSQL)"));
    QVERIFY2(QRegularExpression("^O script faria [0-9]+ comando\\(s\\) DDL e 1 bloco\\(s\\) "
                                "PSQL; 1 aviso\\(s\\)\\.$")
                 .match(log.last())
                 .hasMatch(),
             qPrintable(log.last()));
    QVERIFY(FDialogs.Messages.isEmpty());
    QVERIFY(FDialogs.Problems.isEmpty());
    QVERIFY(Control<TRunStatusLine>(w.Window.get(), "lRunStatus")
                ->text()
                .startsWith(QString::fromUtf8("Visualização concluída; nada foi aplicado  —  ")));
    QVERIFY(w.Button->isEnabled() && w.Preview->isEnabled() && !w.Cancel->isEnabled());

    // Nothing reached the target, and no failure log was written.
    QCOMPARE(CountTables(target, "'REF', 'V_T'"), std::string("0"));
    QCOMPARE(target.QueryText("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE "
                              "RDB$RELATION_NAME = 'T' AND RDB$FIELD_NAME = 'OBS'"),
             std::string("0"));
    QVERIFY(!QFile::exists(QString::fromStdString(FFolder->Path() + "erros_atualizacao.log")));
  }

  void CancelDuringTheDdlStopsBetweenStatementsAndASecondRunCompletes() {
    // Tables wide enough that each one's statement fills a batch of its own: the run can stop
    // after each of them.
    std::string wide;
    for (int c = 0; c < 900; ++c) {
      std::string name = "C" + std::to_string(c);
      wide += ", " + name + std::string(30 - name.size(), 'X') + " INTEGER";
    }
    std::string tables;
    for (int t = 1; t <= 5; ++t) tables += "CREATE TABLE A" + std::to_string(t) + " (X INTEGER" + wide + ");\n";
    TTempDatabase master(tables);
    TTempDatabase target("CREATE TABLE T (ID INTEGER);\n");
    TUpdateWindow w = NewWindow(master.Path(), target.Path());
    auto* status = Control<TRunStatusLine>(w.Window.get(), "lRunStatus");
    auto* bar = Control<QProgressBar>(w.Window.get(), "Gauge1");
    TStageHold hold(w.Runner, TUpdatePhase::ApplyingDdl, 2);

    QSignalSpy finished(w.Tab, &TDatabaseTab::UpdateFinished);
    QTest::mouseClick(w.Button, Qt::LeftButton);
    QVERIFY(w.Tab->IsUpdating() && w.Cancel->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(hold.Reached(), kRunTimeoutMs);
    // Held after the second statement: the status line and the bar say so.
    QTRY_COMPARE(status->Stage(), QString("Aplicando DDL 2/5"));
    QCOMPARE(bar->maximum(), 5);
    QCOMPARE(bar->value(), 2);
    QVERIFY(w.Cancel->isEnabled());
    QTest::mouseClick(w.Cancel, Qt::LeftButton);
    QVERIFY(!w.Cancel->isEnabled());
    hold.Release();
    QVERIFY(finished.wait(kRunTimeoutMs));

    const QString cancelled = QString::fromUtf8("Atualização cancelada pelo operador.");
    QCOMPARE(FDialogs.Messages, QStringList{cancelled});
    const QStringList log = PaneLines(w.Log);
    QCOMPARE(log.last(), cancelled);
    QVERIFY(log.contains(
        "Cancelamento solicitado: a atualizacao para ao fim do comando em andamento."));
    QVERIFY(w.Log->toPlainText().contains(
        "[CANCELADO] Atualizacao interrompida apos 2 de 5 comando(s)"));
    QVERIFY(status->text().startsWith(cancelled + "  —  "));
    QVERIFY(!w.Result->toPlainText().contains("Error: "));
    QCOMPARE(CountTables(target, "'A1', 'A2', 'A3', 'A4', 'A5'"), std::string("2"));

    VerifyASecondRunCompletes(w);
    QCOMPARE(CountTables(target, "'A1', 'A2', 'A3', 'A4', 'A5'"), std::string("5"));
  }

  void CancelDuringTheIsqlBatchEndsTheRunAfterItAndASecondRunCompletes() {
    // Views go to isql; the reference rows would follow them.
    TTempDatabase master(kMasterWithViewsAndRows);
    TTempDatabase target("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n");
    auto gate = std::make_unique<TIsqlGate>(FFolder->Path());
    TUpdateWindow w = NewWindow(master.Path(), target.Path(), "REF");
    TAtExit releaseGate([&] {
      if (gate) gate->Release();
    });

    QSignalSpy finished(w.Tab, &TDatabaseTab::UpdateFinished);
    QTest::mouseClick(w.Button, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w.Log->toPlainText().contains("bloco(s) PSQL via ISQL nativo"),
                             kRunTimeoutMs);
    QTRY_VERIFY(Control<TRunStatusLine>(w.Window.get(), "lRunStatus")
                    ->Stage()
                    .startsWith("Executando PSQL 0/"));
    QTest::mouseClick(w.Cancel, Qt::LeftButton);
    gate->Release();
    QVERIFY(finished.wait(kRunTimeoutMs));

    const QString cancelled = QString::fromUtf8("Atualização cancelada pelo operador.");
    QCOMPARE(FDialogs.Messages, QStringList{cancelled});
    QCOMPARE(PaneLines(w.Log).last(), cancelled);
    // The batch stopped after its first block, which isql had been given when the stop came:
    // the other views, and the reference rows after them, are left for the next run.
    QVERIFY(w.Log->toPlainText().contains("[CANCELADO] Atualizacao interrompida"));
    QCOMPARE(CountTables(target, "'V1', 'V2', 'V3'"), std::string("1"));
    QCOMPARE(target.QueryText("SELECT COUNT(*) FROM REF"), std::string("0"));

    gate.reset();  // the next run's isql goes straight on
    VerifyASecondRunCompletes(w);
    QCOMPARE(target.QueryText("SELECT COUNT(*) FROM REF"), std::string("2"));
    QCOMPARE(CountTables(target, "'V1', 'V2', 'V3'"), std::string("3"));
  }

  // Esc (Cancelar) while the comparison runs: it stops at its next step, writing no script,
  // and the run ends as cancelled; a second run completes the target.
  void CancelDuringTheComparisonStopsAtItsNextStep() {
    TTempDatabase master(
        "CREATE TABLE A1 (X INTEGER);\nCREATE TABLE A2 (X INTEGER);\n"
        "CREATE TABLE A3 (X INTEGER);\nCREATE TABLE A4 (X INTEGER);\n");
    TTempDatabase target("CREATE TABLE T (ID INTEGER);\n");
    TUpdateWindow w = NewWindow(master.Path(), target.Path());
    w.Window->show();
    QVERIFY(QTest::qWaitForWindowActive(w.Window.get()));
    auto* status = Control<TRunStatusLine>(w.Window.get(), "lRunStatus");
    // Held as the table pass reaches its second table (the passes before it are 6).
    TStageHold hold(w.Runner, TUpdatePhase::Comparing, 8);
    QStringList after;
    connect(w.Runner, &TUpdateRunner::Stage, this,
            [&](int, const QString& ADetail, int AValue, int AMaxValue) {
              if (hold.Reached()) after << QString("%1 %2/%3").arg(ADetail).arg(AValue).arg(AMaxValue);
            }, Qt::DirectConnection);

    QSignalSpy finished(w.Tab, &TDatabaseTab::UpdateFinished);
    QTest::mouseClick(w.Button, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(hold.Reached(), kRunTimeoutMs);
    QTRY_COMPARE(status->Stage(), QString::fromUtf8("Comparando catálogos 8/23"));
    QTest::keyClick(w.Window.get(), Qt::Key_Escape);
    QVERIFY(!w.Cancel->isEnabled());
    hold.Release();
    QVERIFY(finished.wait(kRunTimeoutMs));

    const QString cancelled = QString::fromUtf8("Atualização cancelada pelo operador.");
    QCOMPARE(FDialogs.Messages, QStringList{cancelled});
    QCOMPARE(after, QStringList{" 8/23"});  // no step after the one it was held at
    QVERIFY(w.Log->toPlainText().contains(
        "[CANCELADO] Comparacao interrompida; nenhum comando foi gerado."));
    QVERIFY(!w.Log->toPlainText().contains("A2"));  // the second table was never compared
    QVERIFY(w.Result->toPlainText().isEmpty());
    QCOMPARE(CountTables(target, "'A1', 'A2', 'A3', 'A4'"), std::string("0"));
    VerifyASecondRunCompletes(w);
    QCOMPARE(CountTables(target, "'A1', 'A2', 'A3', 'A4'"), std::string("4"));
  }

  void ClosingDuringARunAsksAndCancelsItThenCloses() {
    TTempDatabase master(kMasterWithViewsAndRows);
    TTempDatabase target("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n");
    TIsqlGate gate(FFolder->Path());
    TUpdateWindow w = NewWindow(master.Path(), target.Path(), "REF");
    TAtExit releaseGate([&] { gate.Release(); });
    w.Window->show();

    QSignalSpy finished(w.Tab, &TDatabaseTab::UpdateFinished);
    QTest::mouseClick(w.Button, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w.Log->toPlainText().contains("bloco(s) PSQL via ISQL nativo"),
                             kRunTimeoutMs);
    FDialogs.AnswerYes = true;
    QVERIFY(!w.Window->close());
    QCOMPARE(FDialogs.Questions.size(), 1);
    QVERIFY(w.Window->isVisible());
    QVERIFY(PaneLines(w.Log).last().startsWith("Aguardando o fim da atualizacao"));
    QVERIFY(!w.Window->close());  // asked once
    QCOMPARE(FDialogs.Questions.size(), 1);

    gate.Release();
    QVERIFY(finished.wait(kRunTimeoutMs));
    // It closed once the run had stopped, without a closing box to answer first.
    QTRY_VERIFY(!w.Window->isVisible());
    QVERIFY(FDialogs.Messages.isEmpty());
    QVERIFY(!FConnections.IBDatabase1.IsOpen());
    QVERIFY(!FConnections.IBDatabase2.IsOpen());
    QCOMPARE(target.QueryText("SELECT COUNT(*) FROM REF"), std::string("0"));
  }

  void ARunThatEndsWhileTheQuestionIsOpenLetsTheWindowClose() {
    TTempDatabase master(kMasterWithViewsAndRows);
    TTempDatabase target("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n");
    TIsqlGate gate(FFolder->Path());
    TUpdateWindow w = NewWindow(master.Path(), target.Path(), "REF");
    TAtExit releaseGate([&] { gate.Release(); });
    w.Window->show();
    QSignalSpy finished(w.Tab, &TDatabaseTab::UpdateFinished);
    QTest::mouseClick(w.Button, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w.Log->toPlainText().contains("bloco(s) PSQL via ISQL nativo"),
                             kRunTimeoutMs);
    // The run goes on to its end, closing box included, while the operator reads the question.
    FDialogs.WhileAsking = [&] {
      gate.Release();
      QVERIFY(finished.wait(kRunTimeoutMs));
    };
    QVERIFY(w.Window->close());
    QVERIFY(!w.Window->isVisible());
    QCOMPARE(FDialogs.Messages, QStringList{"Banco Atualizado com Sucesso"});
    QCOMPARE(target.QueryText("SELECT COUNT(*) FROM REF"), std::string("2"));
  }

  void TheStatusLineAndTheBarFollowThePhasesInOrder() {
    TTempDatabase master(
        "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20));\n"
        "CREATE TABLE REF (ID INTEGER NOT NULL PRIMARY KEY);\n"
        "INSERT INTO REF VALUES (1);\nINSERT INTO REF VALUES (2);\n"
        "CREATE VIEW V1 AS SELECT ID FROM T;\nCREATE VIEW V2 AS SELECT NOME FROM T;\n");
    TTempDatabase target("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n");
    TUpdateWindow w = NewWindow(master.Path(), target.Path(), "REF");
    auto* status = Control<TRunStatusLine>(w.Window.get(), "lRunStatus");
    auto* bar = Control<QProgressBar>(w.Window.get(), "Gauge1");
    // Read after the tab has taken each report in.
    QStringList stages;
    QList<QPair<int, int>> bars;
    connect(w.Runner, &TUpdateRunner::Stage, this, [&] {
      stages << status->Stage();
      bars << qMakePair(bar->value(), bar->maximum());
      QVERIFY(status->text().startsWith(status->Stage() + "  —  0"));
    });

    QVERIFY(w.ClickAndWait());
    QCOMPARE(FDialogs.Messages, QStringList{"Banco Atualizado com Sucesso"});
    QStringList phases;
    for (const QString& stage : stages) {
      const QString phase = stage.section(QRegularExpression("(: | [0-9.]+/)"), 0, 0);
      if (phases.isEmpty() || phases.last() != phase) phases << phase;
    }
    QCOMPARE(phases, (QStringList{QString::fromUtf8("Comparando catálogos"), "Fazendo backup",
                                  "Aplicando DDL", "Executando PSQL", "Sincronizando REF",
                                  "Verificando o resultado"}));
    // Each phase counts on its own, and the bar with it.
    for (int i = 0; i < stages.size(); ++i) {
      const QRegularExpressionMatch count =
          QRegularExpression(" ([0-9.]+)/([0-9.]+)$").match(stages[i]);
      if (!count.hasMatch()) continue;
      QCOMPARE(bars[i], qMakePair(count.captured(1).toInt(), count.captured(2).toInt()));
    }
    // The comparison counts its own steps: each catalog kind by kind, then the passes and the
    // master's tables.
    QVERIFY(stages.contains(QString::fromUtf8("Comparando catálogos: lendo o master 13/13")));
    QVERIFY(stages.contains(QString::fromUtf8("Comparando catálogos: lendo o cliente 13/13")));
    QVERIFY(stages.contains(QString::fromUtf8("Comparando catálogos 21/21")));
    // The backup has no count: the bar is busy meanwhile.
    QVERIFY(stages.contains("Fazendo backup"));
    QCOMPARE(bars[stages.indexOf("Fazendo backup")].second, 0);
    QVERIFY(stages.contains("Executando PSQL 0/2"));
    QVERIFY(stages.contains("Executando PSQL 2/2"));
    QVERIFY(status->text().startsWith("Banco Atualizado com Sucesso  —  0"));
  }
};

QTEST_MAIN(UpdateControl)
#include "UpdateControlTest.moc"
