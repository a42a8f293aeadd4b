// The main window without a database: its tabs and controls, the engine's two callbacks as
// the panes and the bar show them, and the settings it loads and saves.

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTextBlock>
#include <QtTest>
#include <fstream>

#include "Fixtures.h"
#include "TChangeLogTab.h"
#include "TDatabaseTab.h"
#include "TDownloadTab.h"
#include "TFPrincipal.h"
#include "TempDatabase.h"
#include "WindowTestSupport.h"
#include "apply/IsqlLogin.h"
#include "service/TUpdateService.h"

using namespace windowtest;
using testsupport::ReadFile;
using testsupport::TTempFolder;

class WindowLayout : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TFPrincipal> NewWindow(const std::string& AIniFile) {
    return std::make_unique<TFPrincipal>(FConnections, FDialogs,
                                         TShellPaths{AIniFile, FFolder.Path()});
  }

  TTempFolder FFolder;
  TDataMdIbx FConnections;
  TRecordingDialogs FDialogs;

 private slots:
  void TabsInOrderOpeningOnTheDatabaseTab() {
    auto window = NewWindow(FFolder.Path() + "none.ini");
    QCOMPARE(window->windowTitle(), QString("Orvanta Atualizador Versão 1.0"));
    QCOMPARE(window->size(), QSize(896, 411));
    QCOMPARE(window->font().family(), QString("Arial"));
    QCOMPARE(window->font().pointSize(), 8);
    auto* tabs = Control<QTabWidget>(window.get(), "PageControl1");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QString("Download de Arquivos"));
    QCOMPARE(tabs->tabText(1), QString("Atualizar Banco de Dados"));
    QCOMPARE(tabs->tabText(2), QString("Alterações do Sistema"));
    QVERIFY(qobject_cast<TDownloadTab*>(tabs->widget(0)));
    QVERIFY(qobject_cast<TDatabaseTab*>(tabs->widget(1)));
    QVERIFY(qobject_cast<TChangeLogTab*>(tabs->widget(2)));
    QCOMPARE(tabs->currentIndex(), 1);
  }

  void DatabaseTabControlsWithTheirTextsAndStates() {
    auto window = NewWindow(FFolder.Path() + "none.ini");
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QWidget* w = window.get();
    const TIsqlLogin login = TIsqlLogin::FromEnvironment();

    QCOMPARE(Control<QGroupBox>(w, "GroupBox1")->title(), QString("Databases..."));
    QCOMPARE(Control<QGroupBox>(w, "GroupBox1")->height(), 108);
    QCOMPARE(Control<QGroupBox>(w, "GroupBox2")->title(), QString("Log..."));
    QCOMPARE(Control<QGroupBox>(w, "GroupBox2")->width(), 385);
    QCOMPARE(Control<QGroupBox>(w, "GroupBox3")->title(), QString("Result Script..."));
    QCOMPARE(Control<QLabel>(w, "Label1")->text(), QString("Master..."));
    QCOMPARE(Control<QLabel>(w, "Label2")->text(), QString("Target..."));
    for (const char* name : {"LabelMUser", "LabelTUser"})
      QCOMPARE(Control<QLabel>(w, name)->text(), QString("User"));
    for (const char* name : {"LabelMPswd", "LabelTPswd"})
      QCOMPARE(Control<QLabel>(w, name)->text(), QString("Password"));
    for (const char* name : {"rbMasterFromDatabase", "rbTargetFromDatabase"}) {
      auto* option = Control<QRadioButton>(w, name);
      QCOMPARE(option->text(), QString("Database"));
      QVERIFY(option->isChecked());
      QVERIFY(!option->isEnabled());
    }
    QVERIFY(Control<QLineEdit>(w, "fnDatabaseMaster")->isReadOnly());
    QVERIFY(!Control<QLineEdit>(w, "fnDatabaseTarget")->isReadOnly());
    for (const char* name : {"EditMUser", "EditTUser"}) {
      auto* user = Control<QLineEdit>(w, name);
      QCOMPARE(user->text().toStdString(), login.User);
      QVERIFY(user->isReadOnly());
    }
    // The passwords show nothing but their masks.
    for (auto [name, mask] : {std::pair{"EditMPswd", '*'}, std::pair{"EditTPswd", '#'}}) {
      auto* password = Control<QLineEdit>(w, name);
      QCOMPARE(password->text().toStdString(), login.Password);
      QVERIFY(password->isReadOnly());
      QCOMPARE(password->echoMode(), QLineEdit::Password);
      QCOMPARE(
          password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password),
          int(mask));
      QVERIFY(password->isEnabled());
    }
    QCOMPARE(Control<QProgressBar>(w, "Gauge1")->width(), 144);
    auto* button = Control<QPushButton>(w, "BitBtn2");
    QCOMPARE(button->text(), QString("Atualizar Banco"));
    QVERIFY(button->isEnabled());
    for (const char* name : {"MemoExtr", "MemoResult"}) {
      auto* pane = Control<QPlainTextEdit>(w, name);
      QVERIFY(pane->toPlainText().isEmpty());
      QCOMPARE(pane->palette().color(QPalette::Base), QColor(Qt::black));
      QCOMPARE(pane->palette().color(QPalette::Text), QColor(0, 255, 0));
      QCOMPARE(pane->font().family(), QString("Arial"));
      QCOMPARE(pane->font().pointSize(), 8);
      QCOMPARE(pane->lineWrapMode(), QPlainTextEdit::NoWrap);
      QCOMPARE(pane->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
    QVERIFY(Control<QPlainTextEdit>(w, "MemoExtr")->isReadOnly());
    QVERIFY(!Control<QPlainTextEdit>(w, "MemoResult")->isReadOnly());
    // The three groups fill the tab: databases on top, log left, script right.
    auto* databases = Control<QGroupBox>(w, "GroupBox1");
    auto* log = Control<QGroupBox>(w, "GroupBox2");
    auto* script = Control<QGroupBox>(w, "GroupBox3");
    QVERIFY(log->geometry().top() >= databases->geometry().bottom());
    QVERIFY(script->geometry().left() >= log->geometry().right());
    QCOMPARE(script->geometry().top(), log->geometry().top());
  }

  void ProgressSetsTheMaximumBeforeThePosition_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("shownValue");
    QTest::addColumn<bool>("empty");
    QTest::newRow("part way") << 3 << 10 << 3 << false;
    QTest::newRow("full") << 10 << 10 << 10 << false;
    QTest::newRow("nothing to do") << 0 << 0 << 0 << true;
  }
  void ProgressSetsTheMaximumBeforeThePosition() {
    QFETCH(int, value);
    QFETCH(int, maximum);
    QFETCH(int, shownValue);
    QFETCH(bool, empty);
    auto window = NewWindow(FFolder.Path() + "none.ini");
    auto* tab = Control<TDatabaseTab>(window.get(), "TabSheet2");
    auto* bar = Control<QProgressBar>(window.get(), "Gauge1");
    tab->ProgressUpdate(7, 20);  // a bar that already shows some progress
    tab->ProgressUpdate(value, maximum);
    QCOMPARE(bar->value(), shownValue);
    QCOMPARE(bar->value() == bar->minimum(), empty);
    QVERIFY(bar->maximum() > bar->minimum());  // never the busy indicator
  }

  void NewestLogLineStaysInViewOnAnotherTab() {
    auto window = NewWindow(FFolder.Path() + "none.ini");
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto* tabs = Control<QTabWidget>(window.get(), "PageControl1");
    auto* tab = Control<TDatabaseTab>(window.get(), "TabSheet2");
    auto* log = Control<QPlainTextEdit>(window.get(), "MemoExtr");
    tabs->setCurrentIndex(0);
    for (int i = 1; i <= 300; ++i) tab->LogNextLine(QString("linha %1").arg(i));
    tabs->setCurrentIndex(1);
    QCoreApplication::processEvents();
    QVERIFY(log->verticalScrollBar()->maximum() > 0);
    QCOMPARE(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());
    const QTextBlock last = log->document()->lastBlock();
    QCOMPARE(last.text(), QString("linha 300"));
    QVERIFY(log->viewport()->rect().contains(log->cursorRect(QTextCursor(last)).center()));
  }

  void WithoutSettingsFileTheDefaultsAreWrittenAtClose() {
    const std::string ini = FFolder.Path() + "fresh.ini";
    auto window = NewWindow(ini);
    QVERIFY(Control<QLineEdit>(window.get(), "fnDatabaseMaster")->text().isEmpty());
    QVERIFY(Control<QLineEdit>(window.get(), "fnDatabaseTarget")->text().isEmpty());
    Control<QLineEdit>(window.get(), "fnDatabaseTarget")->setText("/dados/cliente.fdb");
    window.reset();
    QCOMPARE(QString::fromStdString(ReadFile(ini)),
             QString("[Databases]\r\nMasterDB=\r\nTargetDB=/dados/cliente.fdb\r\n"
                     "MasterFromDatabase=1\r\nTargetFromDatabase=1\r\n"));
    QVERIFY(FDialogs.Errors.isEmpty());
  }

  void SettingsLoadedAtStartAndSavedAtClose() {
    const std::string ini = FFolder.Path() + "kept.ini";
    std::ofstream(ini)
        << "[Databases]\r\nMasterDB=/ref/master.fdb\r\nTargetDB=/dados/alvo.fdb\r\n"
           "MasterFromDatabase=0\r\nTargetFromDatabase=1\r\n[DataSync]\r\nTables=UNIDADES\r\n";
    auto window = NewWindow(ini);
    QCOMPARE(Control<QLineEdit>(window.get(), "fnDatabaseMaster")->text(),
             QString("/ref/master.fdb"));
    QCOMPARE(Control<QLineEdit>(window.get(), "fnDatabaseTarget")->text(),
             QString("/dados/alvo.fdb"));
    // A false option changes nothing: the only option of a side stays selected.
    QVERIFY(Control<QRadioButton>(window.get(), "rbMasterFromDatabase")->isChecked());
    QVERIFY(Control<QLineEdit>(window.get(), "fnDatabaseMaster")->isEnabled());
    Control<QLineEdit>(window.get(), "fnDatabaseTarget")->setText("/dados/outro.fdb");
    window.reset();
    QCOMPARE(
        QString::fromStdString(ReadFile(ini)),
        QString(
            "[Databases]\r\nMasterDB=/ref/master.fdb\r\nTargetDB=/dados/outro.fdb\r\n"
            "MasterFromDatabase=1\r\nTargetFromDatabase=1\r\n[DataSync]\r\nTables=UNIDADES\r\n"));
  }

  void ASettingsFileThatCannotBeWrittenShowsTheErrorBox() {
    const std::string ini = FFolder.Path() + "missing-folder/QarnAtualizador.Ini";
    auto window = NewWindow(ini);
    window.reset();
    QCOMPARE(FDialogs.Errors,
             QStringList{QString::fromStdString("Unable to write to " + ini + ".")});
  }

  void ErrorBoxEndsTheMessageWithAFullStop_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Unable to write to x.ini"
                            << "Unable to write to x.ini.";
    QTest::newRow("full stop") << "Feito."
                               << "Feito.";
    QTest::newRow("code below the full stop") << "Pronto!"
                                              << "Pronto!";
    QTest::newRow("empty") << ""
                           << "";
  }
  void ErrorBoxEndsTheMessageWithAFullStop() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(message), shown);
  }

  void ClosingMessageSaysFailuresThenWarnings_data() {
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("warnings");
    QTest::addColumn<QString>("message");
    QTest::newRow("clean") << 0 << 0 << "Banco Atualizado com Sucesso";
    QTest::newRow("warnings") << 0 << 2 << "Banco atualizado com 2 aviso(s). Veja o log.";
    QTest::newRow("failures first") << 3 << 2 << "Banco atualizado com 3 falha(s). Veja o log.";
  }
  void ClosingMessageSaysFailuresThenWarnings() {
    QFETCH(int, failures);
    QFETCH(int, warnings);
    QFETCH(QString, message);
    TUpdateResult result;
    result.FailureCount = failures;
    result.WarningCount = warnings;
    QCOMPARE(QString::fromStdString(ClosingMessage(result)), message);
  }

  void cleanup() { FDialogs = TRecordingDialogs(); }
};

QTEST_MAIN(WindowLayout)
#include "WindowLayoutTest.moc"
