// The main window without a database: its tabs and controls, the engine's two callbacks as
// the panes and the bar show them, and the settings it loads and saves.

#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextBlock>
#include <QtTest>
#include <filesystem>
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

// Each test builds a main window on real TDataMdIbx connections with recording dialogs, and never
// opens a database. The dialogs record every box and file question instead of showing them.
class WindowLayout : public QObject {
  Q_OBJECT

 private:
  // Only the settings file changes between tests; the temp folder is always the second shell path.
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
    // The window opens on index 1, the database tab, not on the first tab.
    QCOMPARE(tabs->currentIndex(), 1);
  }

  void DatabaseTabControlsWithTheirTextsAndStates() {
    auto window = NewWindow(FFolder.Path() + "none.ini");
    window->show();
    // Sizes and positions are checked only after the window is exposed, so that layout has run.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QWidget* w = window.get();
    // The expected logins are read from the same environment source, so the check holds on any
    // machine.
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
    // "Database" is the only option of either side, so it is checked and disabled.
    for (const char* name : {"rbMasterFromDatabase", "rbTargetFromDatabase"}) {
      auto* option = Control<QRadioButton>(w, name);
      QCOMPARE(option->text(), QString("Database"));
      QVERIFY(option->isChecked());
      QVERIFY(!option->isEnabled());
    }
    // Both paths and both logins are the operator's to type.
    for (const char* name : {"fnDatabaseMaster", "fnDatabaseTarget"})
      QVERIFY2(!Control<QLineEdit>(w, name)->isReadOnly(), name);
    QVERIFY(Control<QLineEdit>(w, "fnDatabaseMaster")->placeholderText().contains(QString::fromUtf8("…")));
    for (const char* name : {"EditMUser", "EditTUser"}) {
      auto* user = Control<QLineEdit>(w, name);
      QCOMPARE(user->text().toStdString(), login.User);
      QVERIFY(!user->isReadOnly());
    }
    // The passwords show nothing but their masks, the same on both sides.
    for (const char* name : {"EditMPswd", "EditTPswd"}) {
      auto* password = Control<QLineEdit>(w, name);
      QCOMPARE(password->text().toStdString(), login.Password);
      QVERIFY(!password->isReadOnly());
      QCOMPARE(password->echoMode(), QLineEdit::Password);
      // This asks the style for the mask character, so the check holds whatever the platform's
      // default mask is.
      QCOMPARE(
          password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password),
          int('*'));
      QVERIFY(password->isEnabled());
    }
    QCOMPARE(Control<QProgressBar>(w, "Gauge1")->width(), 144);
    auto* button = Control<QPushButton>(w, "BitBtn2");
    QCOMPARE(button->text(), QString("Atualizar Banco"));
    QVERIFY(button->isEnabled());
    // Added beside them: the preview, the cancel (only while a command runs), the file
    // dialog of the target, the log's two buttons and the status line.
    QCOMPARE(Control<QPushButton>(w, "bPreviewScript")->text(), QString("Visualizar Script"));
    QVERIFY(Control<QPushButton>(w, "bPreviewScript")->isEnabled());
    QCOMPARE(Control<QPushButton>(w, "bCancel")->text(), QString("Cancelar"));
    // Cancel is disabled while no command runs.
    QVERIFY(!Control<QPushButton>(w, "bCancel")->isEnabled());
    for (const char* name : {"bBrowseMaster", "bBrowseTarget"})
      QCOMPARE(Control<QPushButton>(w, name)->text(), QString::fromUtf8("…"));
    QCOMPARE(Control<QPushButton>(w, "bSaveLog")->text(), QString::fromUtf8("Salvar log…"));
    QCOMPARE(Control<QPushButton>(w, "bOpenFailureLog")->text(), QString("Abrir log de falhas"));
    // Disabled because no run has failed yet in a fresh window.
    QVERIFY(!Control<QPushButton>(w, "bOpenFailureLog")->isEnabled());
    // Without a master, the status line says what to do first.
    QVERIFY(Control<QLabel>(w, "lRunStatus")->text().startsWith(QString::fromUtf8("Escolha o banco master")));
    // Each added control's rectangle, mapped into window coordinates, must lie wholly inside the
    // window, so none is clipped at the default 896x411 size.
    for (const char* name : {"bPreviewScript", "bCancel", "bBrowseMaster", "bBrowseTarget",
                             "bSaveLog", "bOpenFailureLog", "lRunStatus"}) {
      const QRect shown(Control<QWidget>(w, name)->mapTo(w, QPoint(0, 0)),
                        Control<QWidget>(w, name)->size());
      QVERIFY2(w->rect().contains(shown), name);
    }
    for (const char* name : {"MemoExtr", "MemoResult"}) {
      auto* pane = Control<QPlainTextEdit>(w, name);
      QVERIFY(pane->toPlainText().isEmpty());
      // Both panes show green text on black.
      QCOMPARE(pane->palette().color(QPalette::Base), QColor(Qt::black));
      QCOMPARE(pane->palette().color(QPalette::Text), QColor(0, 255, 0));
      QCOMPARE(pane->font().family(), QString("Arial"));
      QCOMPARE(pane->font().pointSize(), 8);
      QCOMPARE(pane->lineWrapMode(), QPlainTextEdit::NoWrap);
      QCOMPARE(pane->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
    // The log can only be read; the result script can be edited.
    QVERIFY(Control<QPlainTextEdit>(w, "MemoExtr")->isReadOnly());
    QVERIFY(!Control<QPlainTextEdit>(w, "MemoResult")->isReadOnly());
    // The three groups fill the tab: databases on top, log left, script right.
    auto* databases = Control<QGroupBox>(w, "GroupBox1");
    auto* log = Control<QGroupBox>(w, "GroupBox2");
    auto* script = Control<QGroupBox>(w, "GroupBox3");
    // Maps a control's rectangle into window coordinates, so groups with different parents can be
    // compared.
    auto inWindow = [w](QWidget* AControl) {
      return QRect(AControl->mapTo(w, QPoint(0, 0)), AControl->size());
    };
    // The log's top at or below the databases' bottom means the log group sits under the databases
    // group.
    QVERIFY(inWindow(log).top() >= inWindow(databases).bottom());
    QVERIFY(inWindow(script).left() >= inWindow(log).right());
    QCOMPARE(inWindow(script).top(), inWindow(log).top());
  }

  // Each row gives the position, the maximum, the value the bar must show, and whether that value
  // equals the bar's minimum.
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
    // The bar starts at 7 of 20, so each row checks a bar being moved from a non-empty state.
    tab->ProgressUpdate(7, 20);  // a bar that already shows some progress
    tab->ProgressUpdate(value, maximum);
    QCOMPARE(bar->value(), shownValue);
    QCOMPARE(bar->value() == bar->minimum(), empty);
    QVERIFY(bar->maximum() > bar->minimum());  // never the busy indicator
  }

  // Most lines arrive while another tab is current. On return the pane must show the newest line,
  // scrolled to the bottom and back at the left edge.
  void NewestLogLineStaysInViewOnAnotherTab() {
    auto window = NewWindow(FFolder.Path() + "none.ini");
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto* tabs = Control<QTabWidget>(window.get(), "PageControl1");
    auto* tab = Control<TDatabaseTab>(window.get(), "TabSheet2");
    auto* log = Control<QPlainTextEdit>(window.get(), "MemoExtr");
    // Lines longer than the pane is wide, some while the pane is shown, most while it is not.
    const QString wide = QString(" ...").repeated(80);
    // Twenty lines are logged while the pane is shown and 280 more while tab 0 is current.
    for (int i = 1; i <= 20; ++i) tab->LogNextLine(QString("DDL: ALTER TABLE %1").arg(i) + wide);
    tabs->setCurrentIndex(0);
    for (int i = 21; i <= 300; ++i) tab->LogNextLine(QString("DDL: ALTER TABLE %1").arg(i) + wide);
    tabs->setCurrentIndex(1);
    // Lets pending layout and scrolling run before the scroll bars are read.
    QCoreApplication::processEvents();
    QVERIFY(log->verticalScrollBar()->maximum() > 0);
    QCOMPARE(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());
    // Back at the left edge: every line shows its start.
    QVERIFY(log->horizontalScrollBar()->maximum() > 0);
    QCOMPARE(log->horizontalScrollBar()->value(), 0);
    const QTextBlock last = log->document()->lastBlock();
    QVERIFY(last.text().startsWith("DDL: ALTER TABLE 300"));
    // The top-left corner of the last line's cursor must lie inside the viewport, so the line's
    // start is visible.
    QVERIFY(log->viewport()->rect().contains(log->cursorRect(QTextCursor(last)).topLeft()));
  }

  void TheLogFollowsTheNewestLineUnlessTheOperatorScrolledUp() {
    auto window = NewWindow(FFolder.Path() + "none.ini");
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto* tab = Control<TDatabaseTab>(window.get(), "TabSheet2");
    auto* log = Control<QPlainTextEdit>(window.get(), "MemoExtr");
    QScrollBar* bar = log->verticalScrollBar();
    for (int i = 1; i <= 100; ++i) tab->LogNextLine(QString("linha %1").arg(i));
    // After 100 short lines the view is pinned to the bottom.
    QCOMPARE(bar->value(), bar->maximum());

    // The operator scrolls up to read: new lines leave the view where it is.
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    const int reading = bar->value();
    QVERIFY(reading < bar->maximum());
    for (int i = 101; i <= 200; ++i) tab->LogNextLine(QString("linha %1").arg(i));
    // A hundred more lines leave the scroll value untouched.
    QCOMPARE(bar->value(), reading);

    // Back at the end, the pane follows again.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    tab->LogNextLine("linha 201");
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(log->viewport()->rect().contains(
        log->cursorRect(QTextCursor(log->document()->lastBlock())).center()));
  }

  // The log group starts 385 wide. When the window grows to 1300x600, all the extra width goes to
  // the script group. The QTRY checks wait for layout to settle.
  void ThePanesSplitterWidensTheLogWhichKeepsItsWidthWhenTheWindowGrows() {
    auto window = NewWindow(FFolder.Path() + "none.ini");
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto* log = Control<QGroupBox>(window.get(), "GroupBox2");
    auto* script = Control<QGroupBox>(window.get(), "GroupBox3");
    QCOMPARE(log->width(), 385);
    window->resize(1300, 600);
    QTRY_VERIFY(script->width() > 700);
    QCOMPARE(log->width(), 385);
    auto* splitter = Control<QSplitter>(window.get(), "SplitterPanes");
    QCOMPARE(splitter->widget(0), log);
    // The splitter's first widget is the log, so giving it 700 and the rest to the script must
    // widen the log to exactly 700.
    splitter->setSizes({700, splitter->width() - 700});
    QTRY_COMPARE(log->width(), 700);
  }

  void CtrlAAndCtrlCCopyTheLogPane() {
    auto window = NewWindow(FFolder.Path() + "none.ini");
    window->show();
    // Key events need an active window, so this waits for activation, not just exposure.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto* tab = Control<TDatabaseTab>(window.get(), "TabSheet2");
    auto* log = Control<QPlainTextEdit>(window.get(), "MemoExtr");
    tab->LogNextLine("Comparando tabelas...");
    tab->LogNextLine("Executando DDL: ALTER TABLE T ADD NAME VARCHAR(20)");
    // The clipboard is emptied first, so stale text cannot make the comparison pass.
    QGuiApplication::clipboard()->clear();
    log->setFocus();
    QTest::keyClick(log, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(log, Qt::Key_C, Qt::ControlModifier);
    // Select-all then copy yields the two lines joined by one newline, with no trailing newline.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QString("Comparando tabelas...\nExecutando DDL: ALTER TABLE T ADD NAME VARCHAR(20)"));
    QVERIFY(log->isReadOnly());
  }

  void TabLeavesTheResultPaneAndReachesEveryButton() {
    auto window = NewWindow(FFolder.Path() + "none.ini");
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto* result = Control<QPlainTextEdit>(window.get(), "MemoResult");
    result->setPlainText("CREATE TABLE T (ID INTEGER);");
    result->setFocus();
    QTest::keyClick(result, Qt::Key_Tab);
    // Tab moves focus out of the editable result pane instead of inserting a tab character; the
    // text is unchanged.
    QVERIFY(!result->hasFocus());
    QCOMPARE(result->toPlainText(), QString("CREATE TABLE T (ID INTEGER);"));

    // Tab follows the work: the target and its login, whether to back it up, the preview, the
    // update (Cancelar only while a command runs), then the master and its login, the log and
    // its buttons.
    QStringList reached;
    Control<QLineEdit>(window.get(), "fnDatabaseTarget")->setFocus();
    // Records the focused control's name before each of the 14 presses. bCancel and
    // bOpenFailureLog are disabled, so they are not in the list.
    for (int i = 0; i < 14; ++i) {
      reached << QApplication::focusWidget()->objectName();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(reached, (QStringList{"fnDatabaseTarget", "bBrowseTarget", "EditTUser", "EditTPswd",
                                   "cbBackupBeforeUpdate", "bPreviewScript", "BitBtn2", "fnDatabaseMaster",
                                   "bBrowseMaster", "EditMUser", "EditMPswd", "MemoExtr",
                                   "bSaveLog", "MemoResult"}));
  }

  void TheFocusStartsWhereTheWorkDoes() {
    // No master yet: its "…"; with one, the target's path.
    auto first = NewWindow(FFolder.Path() + "none.ini");
    first->show();
    QVERIFY(QTest::qWaitForWindowActive(first.get()));
    QCOMPARE(QApplication::focusWidget(), Control<QWidget>(first.get(), "bBrowseMaster"));
    // The first window is destroyed before the second is built, so only one window competes for
    // activation.
    first.reset();
    const std::string ini = FFolder.Path() + "master.ini";
    // A settings file written with CRLF line ends and a MasterDB value, so the second window
    // starts with a master.
    std::ofstream(ini) << "[Databases]\r\nMasterDB=/ref/master.fdb\r\n";
    auto window = NewWindow(ini);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QCOMPARE(QApplication::focusWidget(), Control<QWidget>(window.get(), "fnDatabaseTarget"));
  }

  void EnterOnTheFocusedButtonAndTheShortcutsStartTheCommands_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::newRow("Enter on Atualizar Banco") << "BitBtn2" << int(Qt::Key_Return);
    QTest::newRow("Enter on Visualizar Script") << "bPreviewScript" << int(Qt::Key_Enter);
    // An empty button name leaves focus in the target path field. F9 and F5 must start a command
    // from there, not only from a button.
    QTest::newRow("F9") << "" << int(Qt::Key_F9);
    QTest::newRow("F5") << "" << int(Qt::Key_F5);
  }
  void EnterOnTheFocusedButtonAndTheShortcutsStartTheCommands() {
    QFETCH(QString, button);
    QFETCH(int, key);
    auto window = NewWindow(FFolder.Path() + "none.ini");
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto* tab = Control<TDatabaseTab>(window.get(), "TabSheet2");
    QWidget* target = Control<QLineEdit>(window.get(), "fnDatabaseTarget");
    // Control takes the object name as a char pointer, hence the Latin-1 conversion.
    if (!button.isEmpty()) target = Control<QPushButton>(window.get(), button.toLatin1().data());
    target->setFocus();
    // No master is set: the command starts and ends at once with the master's error box.
    QSignalSpy finished(tab, &TDatabaseTab::UpdateFinished);
    QTest::keyClick(target, Qt::Key(key));
    QVERIFY(finished.wait(30000));
    // With no master the command ends at once with the master's box, so one box titled "Banco
    // master" proves the key started a command.
    QCOMPARE(FDialogs.Problems.size(), 1);
    QCOMPARE(FDialogs.Problems[0].Title, QString("Banco master"));
  }

  void TheBrowseButtonFillsTheTargetPathAndATypedServerNameStays() {
    auto window = NewWindow(FFolder.Path() + "none.ini");
    auto* target = Control<QLineEdit>(window.get(), "fnDatabaseTarget");
    auto* browse = Control<QPushButton>(window.get(), "bBrowseTarget");
    target->setText("/dados/antigo.fdb");
    // The recording dialogs return this name as the operator's choice.
    FDialogs.ChosenFileName = "/dados/cliente.fdb";
    browse->setFocus();
    QTest::keyClick(browse, Qt::Key_Return);  // Enter, as on every button
    QCOMPARE(target->text(), QString("/dados/cliente.fdb"));
    QCOMPARE(FDialogs.FileQuestions.size(), 1);
    // The file dialog opens at the path already in the field.
    QCOMPARE(FDialogs.FileQuestions[0].Start, QString("/dados/antigo.fdb"));
    QVERIFY(FDialogs.FileQuestions[0].Filter.startsWith("Bancos Firebird (*.fdb *.gdb"));
    QVERIFY(FDialogs.FileQuestions[0].Filter.contains("Todos os arquivos (*)"));

    // A server's name says nothing of this machine's folders; a cancelled dialog keeps it.
    target->setText("servidor/3050:/dados/cliente.fdb");
    FDialogs.ChosenFileName.clear();
    QTest::mouseClick(browse, Qt::LeftButton);
    QCOMPARE(FDialogs.FileQuestions[1].Start, QDir::homePath());
    QCOMPARE(target->text(), QString("servidor/3050:/dados/cliente.fdb"));
  }

  void SaveLogWritesTheLogPane() {
    // No settings file exists, so both database lines of the saved header are empty.
    auto window = NewWindow(FFolder.Path() + "save-log.ini");  // no paths
    auto* tab = Control<TDatabaseTab>(window.get(), "TabSheet2");
    tab->LogNextLine("Comparando tabelas...");
    tab->LogNextLine(QString::fromUtf8("Atualização cancelada pelo operador."));
    const std::string saved = FFolder.Path() + "log.txt";
    FDialogs.ChosenFileName = QString::fromStdString(saved);
    QTest::mouseClick(Control<QPushButton>(window.get(), "bSaveLog"), Qt::LeftButton);
    // Headed by when and which databases (those in the fields, before any run).
    const std::string text = ReadFile(saved);
    // The header is the text up to the first CRLF; everything after the checked prefix varies
    // between runs.
    const std::string header = text.substr(0, text.find("\r\n"));
    QVERIFY2(header.rfind("Log do Orvanta Atualizador, gravado em 20", 0) == 0, header.c_str());
    // After the header come the master line, the target line, a blank line, then the log lines,
    // each ending in CRLF. The accented "ção" is written as its UTF-8 bytes.
    QCOMPARE(text.substr(header.size()),
             std::string("\r\nBanco master: \r\nBanco do cliente (Target): \r\n\r\n"
                         "Comparando tabelas...\r\nAtualiza\xC3\xA7\xC3\xA3o "
                         "cancelada pelo operador.\r\n"));
    QVERIFY(FDialogs.Problems.isEmpty());
    QCOMPARE(Control<QLabel>(window.get(), "lSavedLog")->text(),
             "Log gravado em " + QString::fromStdString(saved));

    // A folder that is not there: the box says where it could not write.
    FDialogs.ChosenFileName = QString::fromStdString(FFolder.Path() + "falta/log.txt");
    QTest::mouseClick(Control<QPushButton>(window.get(), "bSaveLog"), Qt::LeftButton);
    QCOMPARE(FDialogs.Problems.size(), 1);
    QVERIFY(FDialogs.Problems[0].Text.contains("falta/log.txt"));
    QVERIFY(Control<QLabel>(window.get(), "lSavedLog")->text().isEmpty());
  }

  void ASavedLogsLongPathIsCutInTheMiddleWithTheWholePathInItsTooltip() {
    auto window = NewWindow(FFolder.Path() + "none.ini");
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const std::string folder = FFolder.Path() + "uma-pasta-de-logs-com-um-nome-bem-comprido/e-outra-dentro/";
    std::filesystem::create_directories(folder);
    const QString saved = QString::fromStdString(folder + "log_atualizacao_do_cliente.txt");
    FDialogs.ChosenFileName = saved;
    QTest::mouseClick(Control<QPushButton>(window.get(), "bSaveLog"), Qt::LeftButton);
    auto* label = Control<QLabel>(window.get(), "lSavedLog");
    // The start of the path and the file's name stay; the middle gives way, and the label's
    // text fits it.
    QVERIFY2(label->text().startsWith("Log gravado em " + QString::fromStdString(FFolder.Path()).left(5)),
             qPrintable(label->text()));
    QVERIFY2(label->text().contains(QString::fromUtf8("…")), qPrintable(label->text()));
    QVERIFY2(label->text().endsWith("ente.txt"), qPrintable(label->text()));
    // The elided text's pixel width fits inside the label's contents rectangle.
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
    QCOMPARE(label->toolTip(), saved);
    // A wider log shows more of it.
    const QString narrow = label->text();
    auto* splitter = Control<QSplitter>(window.get(), "SplitterPanes");
    // Giving the log side all but 200 pixels widens the label, and a longer text must follow.
    splitter->setSizes({splitter->width() - 200, 200});
    QTRY_VERIFY(label->text().size() > narrow.size());
  }

  // No settings file exists at first. Closing the window writes the defaults, the typed target and
  // the Backup section, all with CRLF line ends, and shows no error box.
  void WithoutSettingsFileTheDefaultsAreWrittenAtClose() {
    const std::string ini = FFolder.Path() + "fresh.ini";
    auto window = NewWindow(ini);
    QVERIFY(Control<QLineEdit>(window.get(), "fnDatabaseMaster")->text().isEmpty());
    QVERIFY(Control<QLineEdit>(window.get(), "fnDatabaseTarget")->text().isEmpty());
    Control<QLineEdit>(window.get(), "fnDatabaseTarget")->setText("/dados/cliente.fdb");
    window.reset();
    QCOMPARE(QString::fromStdString(ReadFile(ini)),
             QString("[Databases]\r\nMasterDB=\r\nTargetDB=/dados/cliente.fdb\r\n"
                     "MasterFromDatabase=1\r\nTargetFromDatabase=1\r\n"
                     "[Backup]\r\nBeforeUpdate=1\r\n"));
    QVERIFY(FDialogs.Errors.isEmpty());
  }

  // Known keys are read at start and rewritten at close. An unknown section such as [DataSync] is
  // kept, MasterFromDatabase=0 is written back as 1, and [Backup] is appended.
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
            "MasterFromDatabase=1\r\nTargetFromDatabase=1\r\n[DataSync]\r\nTables=UNIDADES\r\n"
            "[Backup]\r\nBeforeUpdate=1\r\n"));
  }

  void ASettingsFileThatCannotBeWrittenShowsTheErrorBox() {
    // The folder is never created, so writing the file at close fails.
    const std::string ini = FFolder.Path() + "missing-folder/QarnAtualizador.Ini";
    auto window = NewWindow(ini);
    window.reset();
    // The error box text is "Unable to write to " plus the path, ending in a full stop.
    QCOMPARE(FDialogs.Errors,
             QStringList{QString::fromStdString("Unable to write to " + ini + ".")});
  }

  // A message ending in a letter gets a full stop. Ones already ending in "." or "!" are
  // unchanged, and an empty message stays empty.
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
    // With no failures and no warnings, the fixed success text is shown.
    QTest::newRow("clean") << 0 << 0 << "Banco Atualizado com Sucesso";
    QTest::newRow("warnings") << 0 << 2 << "Banco atualizado com 2 aviso(s). Veja o log.";
    // Failures take precedence: 3 failures and 2 warnings produce only the failure message, and
    // the warnings are not mentioned.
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

  // Runs after every test function, so recorded boxes and any ChosenFileName do not carry over to
  // the next test.
  void cleanup() { FDialogs = TRecordingDialogs(); }
};

QTEST_MAIN(WindowLayout)
#include "WindowLayoutTest.moc"
