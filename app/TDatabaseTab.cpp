/*
 * Builds the database tab's controls, lays them out and wires them to TUpdateRunner and
 * TBackupControls, which the tab creates as its children before any control exists. The runner's
 * log lines go straight to the log pane, while its stages, script lines and end go to the tab's
 * own slots. The helpers below give every pane, button and group the same look, and the shortcuts
 * forward F9, F5 and Esc to the command buttons under the same enabling rule as a click.
 */
#include "TDatabaseTab.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSplitter>

#include "LimeOnBlack.h"
#include "NamedControl.h"
#include "PasswordMask.h"
#include "TBackupControls.h"
#include "TElidedPathLabel.h"
#include "TLogPane.h"
#include "TRunStatusLine.h"
#include "TUpdateRunner.h"
#include "apply/IsqlLogin.h"

namespace {

// The Databases group's fixed height; the panes below take the rest of the tab's height.
constexpr int kDatabasesHeight = 108;
// The log pane's starting width in the splitter.
constexpr int kLogWidth = 385;
// The progress bar's fixed width.
constexpr int kGaugeWidth = 144;

// The log and result panes: lime on black, one line per line, scrolled vertically.
template <typename TPane>
TPane* Pane(const char* AName, const QFont& AFont) {
  auto* pane = Named<TPane>(AName);
  ShowLimeOnBlack(pane);
  pane->setFont(AFont);
  pane->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The vertical bar stays visible even when the text fits, so the pane's width does not jump as
  // lines arrive.
  pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return pane;
}

// A button that Enter activates too while it has the focus, as in a dialog.
QPushButton* Button(const char* AName, const QString& AText) {
  auto* button = Named<QPushButton>(AName, AText);
  button->setAutoDefault(true);
  return button;
}

QGroupBox* Group(const char* AName, const QString& ATitle, QWidget* AContent) {
  auto* group = Named<QGroupBox>(AName, ATitle);
  // The content takes all the group's height below its title; BuildLogGroup later adds a button
  // row to this same layout.
  auto* layout = new QVBoxLayout(group);
  layout->setContentsMargins(4, 2, 4, 4);
  layout->setSpacing(3);
  layout->addWidget(AContent, 1);
  return group;
}

}  // namespace

// FPaths is declared before FBackup, so it is already moved in when FBackup gets its copy; FRunner
// and FBackup exist before BuildControls, which places FBackup's controls.
TDatabaseTab::TDatabaseTab(TDataMdIbx& ADataModule, TDialogs& ADialogs, TShellPaths APaths,
                           QWidget* AParent)
    : QWidget(AParent),
      FDialogs(ADialogs),
      FPaths(std::move(APaths)),
      FRunner(new TUpdateRunner(ADataModule, ADialogs, this)),
      FBackup(new TBackupControls(
          ADialogs, FPaths,
          [this] {
            // Read when the undo button is clicked, not now: the fields do not exist yet at this
            // point.
            return TDatabaseLogin{EditTUser->text().toStdString(), EditTPswd->text().toStdString()};
          },
          this)) {
  BuildControls();
  BuildShortcuts();
  // Connected after BuildControls, since MemoExtr is created there.
  connect(FRunner, &TUpdateRunner::LogLines, MemoExtr, &TLogPane::AppendLines);
  connect(FRunner, &TUpdateRunner::Stage, this, &TDatabaseTab::StageReported);
  connect(FRunner, &TUpdateRunner::ScriptLines, this, &TDatabaseTab::ScriptLinesWritten);
  connect(FRunner, &TUpdateRunner::Finished, this, &TDatabaseTab::UpdateEnded);
  connect(rbMasterFromDatabase, &QRadioButton::clicked, this, &TDatabaseTab::rbFromClick);
  connect(rbTargetFromDatabase, &QRadioButton::clicked, this, &TDatabaseTab::rbFromClick);
  connect(BitBtn2, &QPushButton::clicked, this, &TDatabaseTab::BitBtn2Click);
  connect(bPreviewScript, &QPushButton::clicked, this, &TDatabaseTab::bPreviewScriptClick);
  connect(bCancel, &QPushButton::clicked, this, &TDatabaseTab::bCancelClick);
  connect(bBrowseTarget, &QPushButton::clicked, this, &TDatabaseTab::bBrowseTargetClick);
  connect(bBrowseMaster, &QPushButton::clicked, this, &TDatabaseTab::bBrowseMasterClick);
  for (QLineEdit* path : {fnDatabaseMaster, fnDatabaseTarget})
    connect(path, &QLineEdit::textChanged, this, &TDatabaseTab::ShowWhatIsMissing);
  connect(bSaveLog, &QPushButton::clicked, this, &TDatabaseTab::bSaveLogClick);
  connect(bOpenFailureLog, &QPushButton::clicked, this, &TDatabaseTab::bOpenFailureLogClick);
  ConnectBackupControls();
}

// The runner is a child: it goes, waiting for a command still running, before the panes do.
TDatabaseTab::~TDatabaseTab() = default;

void TDatabaseTab::BuildControls() {
  const QFont paneFont("Arial", 8);
  MemoResult = Pane<QPlainTextEdit>("MemoResult", paneFont);
  // Tab moves on to the next control: a script has no use for tab characters.
  MemoResult->setTabChangesFocus(true);
  GroupBox3 = Group("GroupBox3", "Result Script...", MemoResult);

  // The log keeps its starting width when the window grows; the operator can widen it.
  SplitterPanes = Named<QSplitter>("SplitterPanes", Qt::Horizontal);
  // Neither pane can be dragged down to nothing.
  SplitterPanes->setChildrenCollapsible(false);
  SplitterPanes->addWidget(BuildLogGroup());
  SplitterPanes->addWidget(GroupBox3);
  // Stretch 0 for the log and 1 for the result: extra width from a growing window goes to the
  // result pane.
  SplitterPanes->setStretchFactor(0, 0);
  SplitterPanes->setStretchFactor(1, 1);
  // Requests 385 for the log against 1000 for the result pane.
  SplitterPanes->setSizes({kLogWidth, 1000});

  lRunStatus = Named<TRunStatusLine>("lRunStatus");
  lRunStatus->setIndent(6);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(2);
  layout->addWidget(BuildDatabasesGroup());
  layout->addWidget(lRunStatus);
  // Only the splitter stretches: the group and the status line keep their height.
  layout->addWidget(SplitterPanes, 1);

  // The order of the work: the target and its login, the backup's box, the preview, the
  // update, the cancel and the undo; then the master, set once, and the panes with their
  // buttons.
  const QList<QWidget*> order = {fnDatabaseTarget,      bBrowseTarget,  EditTUser,
                                 EditTPswd,             FBackup->CheckBox(), bPreviewScript,
                                 BitBtn2,               bCancel,        FBackup->UndoButton(),
                                 fnDatabaseMaster,      bBrowseMaster,  EditMUser,
                                 EditMPswd,             MemoExtr,       bSaveLog,
                                 bOpenFailureLog,       MemoResult};
  // Chains each control to the next: 17 controls give 16 setTabOrder calls, from the target's path
  // to the result pane.
  for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

QWidget* TDatabaseTab::BuildLogGroup() {
  MemoExtr = Pane<TLogPane>("MemoExtr", QFont("Arial", 8));
  GroupBox2 = Group("GroupBox2", "Log...", MemoExtr);
  // The splitter cannot squeeze the log below this width.
  GroupBox2->setMinimumWidth(160);
  bSaveLog = Button("bSaveLog", "Salvar log…");
  bSaveLog->setToolTip("Grava o texto do log num arquivo");
  bOpenFailureLog = Button("bOpenFailureLog", "Abrir log de falhas");
  bOpenFailureLog->setToolTip("Abre o log de falhas que a última atualização gravou");
  bOpenFailureLog->setEnabled(false);
  // Where the log was saved last, beside the button that saved it.
  lSavedLog = Named<TElidedPathLabel>("lSavedLog");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(bSaveLog);
  buttons->addWidget(bOpenFailureLog);
  buttons->addWidget(lSavedLog, 1);
  // Group made this layout a QVBoxLayout, so the cast holds for any group it built.
  static_cast<QVBoxLayout*>(GroupBox2->layout())->addLayout(buttons);
  return GroupBox2;
}

QWidget* TDatabaseTab::BuildDatabasesGroup() {
  // Both sides start with the same user and password, taken from the environment's isql login.
  const TIsqlLogin login = TIsqlLogin::FromEnvironment();
  const QString user = QString::fromStdString(login.User);
  const QString password = QString::fromStdString(login.Password);

  GroupBox1 = Named<QGroupBox>("GroupBox1", "Databases...");
  GroupBox1->setFixedHeight(kDatabasesHeight);
  Label1 = Named<QLabel>("Label1", "Master...");
  Label2 = Named<QLabel>("Label2", "Target...");
  rbMasterFromDatabase = Named<QRadioButton>("rbMasterFromDatabase", "Database");
  rbTargetFromDatabase = Named<QRadioButton>("rbTargetFromDatabase", "Database");
  for (QRadioButton* option : {rbMasterFromDatabase, rbTargetFromDatabase}) {
    // Each side has one option, always selected: a group of its own keeps both selected.
    option->setAutoExclusive(false);
    option->setChecked(true);
    // Disabled, as each side has nothing else to switch to.
    option->setEnabled(false);
  }
  const QString pathHelp =
      "Arquivo do banco (/dados/cliente.fdb) ou servidor:caminho "
      "(servidor/3050:/dados/cliente.fdb)";
  fnDatabaseMaster = Named<QLineEdit>("fnDatabaseMaster");
  fnDatabaseMaster->setToolTip("O banco de referência. " + pathHelp);
  fnDatabaseMaster->setPlaceholderText("Escolha o banco master com o botão …");
  fnDatabaseTarget = Named<QLineEdit>("fnDatabaseTarget");
  fnDatabaseTarget->setToolTip(pathHelp);
  fnDatabaseTarget->setPlaceholderText("Escolha o banco do cliente com o botão …");
  bBrowseMaster = Button("bBrowseMaster", "…");
  bBrowseMaster->setToolTip("Escolher o arquivo do banco master");
  bBrowseTarget = Button("bBrowseTarget", "…");
  bBrowseTarget->setToolTip("Escolher o arquivo do banco do cliente");
  LabelMUser = Named<QLabel>("LabelMUser", "User");
  LabelTUser = Named<QLabel>("LabelTUser", "User");
  LabelMPswd = Named<QLabel>("LabelMPswd", "Password");
  LabelTPswd = Named<QLabel>("LabelTPswd", "Password");
  EditMUser = Named<QLineEdit>("EditMUser", user);
  EditTUser = Named<QLineEdit>("EditTUser", user);
  EditMPswd = Named<QLineEdit>("EditMPswd", password);
  EditTPswd = Named<QLineEdit>("EditTPswd", password);
  for (QLineEdit* field : {EditMPswd, EditTPswd}) ShowOnlyTheMask(field);
  Gauge1 = Named<QProgressBar>("Gauge1");
  Gauge1->setFixedWidth(kGaugeWidth);
  // A range of 0 to 1 at value 0 shows an empty bar before the first run.
  Gauge1->setRange(0, 1);
  Gauge1->setValue(0);
  bCancel = Button("bCancel", "Cancelar");
  bCancel->setToolTip("Para a atualização ao fim do comando em andamento (Esc)");
  // Starts disabled; nothing is running yet.
  bCancel->setEnabled(false);
  BitBtn2 = Button("BitBtn2", "Atualizar Banco");
  BitBtn2->setToolTip("Atualiza o banco do cliente (F9)");
  bPreviewScript = Button("bPreviewScript", "Visualizar Script");
  bPreviewScript->setToolTip("Mostra o script da atualização sem aplicar nada (F5)");

  // Two halves side by side, master left and target right, in the same rows.
  auto* grid = new QGridLayout(GroupBox1);
  grid->setContentsMargins(6, 2, 6, 4);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(3);
  auto side = [grid](int AColumn, QLabel* ATitle, QRadioButton* AOption, QLineEdit* APath,
                     QPushButton* ABrowse, QLabel* AUserLabel, QLineEdit* AUser,
                     QLabel* APasswordLabel, QLineEdit* APassword) {
    // The "…" sits at the end of the path, as narrow as the field is high.
    ABrowse->setFixedWidth(ABrowse->sizeHint().height() + 4);
    auto* path = new QWidget;
    auto* pathRow = new QHBoxLayout(path);
    pathRow->setContentsMargins(0, 0, 0, 0);
    pathRow->setSpacing(2);
    pathRow->addWidget(APath, 1);
    pathRow->addWidget(ABrowse);
    // Within one side, taking the master at column 0: row 0 holds the title across columns 0 to 4,
    // row 1 the option and then the path with its button across 1 to 4, row 2 the user and
    // password labels and fields in 0 to 3; column 4 takes the stretch.
    grid->addWidget(ATitle, 0, AColumn, 1, 5);
    grid->addWidget(AOption, 1, AColumn);
    grid->addWidget(path, 1, AColumn + 1, 1, 4);
    grid->addWidget(AUserLabel, 2, AColumn, Qt::AlignRight);
    grid->addWidget(AUser, 2, AColumn + 1);
    grid->addWidget(APasswordLabel, 2, AColumn + 2, Qt::AlignRight);
    grid->addWidget(APassword, 2, AColumn + 3);
    grid->setColumnStretch(AColumn + 4, 1);
    // Both login fields keep one width, so the master's and the target's rows line up.
    for (QLineEdit* field : {AUser, APassword}) field->setFixedWidth(104);
  };
  side(0, Label1, rbMasterFromDatabase, fnDatabaseMaster, bBrowseMaster, LabelMUser, EditMUser,
       LabelMPswd, EditMPswd);
  // Column 5 lies between the halves and is at least 12 pixels wide, so the target side starts at
  // column 6 and runs to column 10.
  grid->setColumnMinimumWidth(5, 12);
  side(6, Label2, rbTargetFromDatabase, fnDatabaseTarget, bBrowseTarget, LabelTUser, EditTUser,
       LabelTPswd, EditTPswd);
  auto* progressRow = new QHBoxLayout;
  progressRow->setSpacing(6);
  progressRow->addWidget(Gauge1);
  progressRow->addWidget(bCancel);
  progressRow->addWidget(FBackup->UndoButton());
  progressRow->addStretch(1);
  // Row 3 under the master's path columns: bar, cancel and undo button, pushed left by the stretch
  // at the end.
  grid->addLayout(progressRow, 3, 1, 1, 4);
  // The commands keep to the right; the row's left part is free for what a run may need.
  auto* commandRow = new QHBoxLayout;
  commandRow->setSpacing(6);
  commandRow->addStretch(1);
  commandRow->addWidget(FBackup->CheckBox());
  commandRow->addWidget(bPreviewScript);
  commandRow->addWidget(BitBtn2);
  // The same row under the target's path columns, starting with a stretch so that the box and both
  // commands sit at its right edge.
  grid->addLayout(commandRow, 3, 7, 1, 4);
  return GroupBox1;
}

void TDatabaseTab::BuildShortcuts() {
  // Window-wide, so that they work wherever the focus is, but only while this tab is shown.
  for (auto [key, button] : {std::pair{Qt::Key_F9, BitBtn2}, std::pair{Qt::Key_F5, bPreviewScript},
                             std::pair{Qt::Key_Escape, bCancel}}) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    shortcut->setContext(Qt::WindowShortcut);
    // A structured binding cannot be captured directly before C++20, so button is copied into the
    // lambda by name.
    connect(shortcut, &QShortcut::activated, this, [this, button = button] {
      // The hidden-tab and disabled-button checks keep a key from doing what a click could not.
      if (isVisible() && button->isEnabled()) button->click();
    });
  }
}
