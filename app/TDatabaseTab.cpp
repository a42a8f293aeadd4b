#include "TDatabaseTab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "NamedControl.h"
#include "TUpdateRunner.h"
#include "apply/IsqlLogin.h"

namespace {

constexpr int kDatabasesHeight = 108;
constexpr int kLogWidth = 385;
constexpr int kGaugeWidth = 144;

QLineEdit* ReadOnlyField(const char* AName, const QString& AText) {
  auto* field = Named<QLineEdit>(AName, AText);
  field->setReadOnly(true);
  return field;
}

// A password field that shows only its mask character, never the password.
QLineEdit* PasswordField(const char* AName, const QString& AText, char AMask) {
  auto* field = ReadOnlyField(AName, AText);
  field->setEchoMode(QLineEdit::Password);
  field->setStyleSheet(QString("QLineEdit { lineedit-password-character: %1; }").arg(int(AMask)));
  return field;
}

// The log and result panes: lime on black, one line per line, scrolled vertically.
QPlainTextEdit* Pane(const char* AName, const QFont& AFont) {
  auto* pane = Named<QPlainTextEdit>(AName);
  QPalette colours = pane->palette();
  colours.setColor(QPalette::Base, Qt::black);
  colours.setColor(QPalette::Text, QColor(0x00, 0xFF, 0x00));
  pane->setPalette(colours);
  pane->setFont(AFont);
  pane->setLineWrapMode(QPlainTextEdit::NoWrap);
  pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return pane;
}

QGroupBox* Group(const char* AName, const QString& ATitle, QWidget* AContent) {
  auto* group = Named<QGroupBox>(AName, ATitle);
  auto* layout = new QHBoxLayout(group);
  layout->setContentsMargins(4, 2, 4, 4);
  layout->addWidget(AContent);
  return group;
}

}  // namespace

TDatabaseTab::TDatabaseTab(TDataMdIbx& ADataModule, TDialogs& ADialogs, TShellPaths APaths,
                           QWidget* AParent)
    : QWidget(AParent),
      FDialogs(ADialogs),
      FPaths(std::move(APaths)),
      FRunner(new TUpdateRunner(ADataModule, ADialogs, this)) {
  BuildControls();
  connect(FRunner, &TUpdateRunner::LogLine, this, &TDatabaseTab::LogNextLine);
  connect(FRunner, &TUpdateRunner::Progress, this, &TDatabaseTab::ProgressUpdate);
  connect(FRunner, &TUpdateRunner::Connected, this, &TDatabaseTab::UpdaterConnected);
  connect(FRunner, &TUpdateRunner::ScriptLine, this, &TDatabaseTab::ScriptLineWritten);
  connect(FRunner, &TUpdateRunner::Finished, this, &TDatabaseTab::UpdateEnded);
  connect(rbMasterFromDatabase, &QRadioButton::clicked, this, &TDatabaseTab::rbFromClick);
  connect(rbTargetFromDatabase, &QRadioButton::clicked, this, &TDatabaseTab::rbFromClick);
  connect(BitBtn2, &QPushButton::clicked, this, &TDatabaseTab::BitBtn2Click);
}

// The runner is a child: it goes, waiting for a command still running, before the panes do.
TDatabaseTab::~TDatabaseTab() = default;

void TDatabaseTab::BuildControls() {
  const QFont paneFont("Arial", 8);
  MemoExtr = Pane("MemoExtr", paneFont);
  MemoExtr->setReadOnly(true);
  MemoResult = Pane("MemoResult", paneFont);
  GroupBox2 = Group("GroupBox2", "Log...", MemoExtr);
  GroupBox2->setFixedWidth(kLogWidth);
  GroupBox3 = Group("GroupBox3", "Result Script...", MemoResult);

  auto* panes = new QHBoxLayout;
  panes->setSpacing(4);
  panes->addWidget(GroupBox2);
  panes->addWidget(GroupBox3, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);
  layout->addWidget(BuildDatabasesGroup());
  layout->addLayout(panes, 1);
}

QWidget* TDatabaseTab::BuildDatabasesGroup() {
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
    option->setEnabled(false);
  }
  fnDatabaseMaster = ReadOnlyField("fnDatabaseMaster", "");
  fnDatabaseTarget = Named<QLineEdit>("fnDatabaseTarget");
  LabelMUser = Named<QLabel>("LabelMUser", "User");
  LabelTUser = Named<QLabel>("LabelTUser", "User");
  LabelMPswd = Named<QLabel>("LabelMPswd", "Password");
  LabelTPswd = Named<QLabel>("LabelTPswd", "Password");
  EditMUser = ReadOnlyField("EditMUser", user);
  EditTUser = ReadOnlyField("EditTUser", user);
  EditMPswd = PasswordField("EditMPswd", password, '*');
  EditTPswd = PasswordField("EditTPswd", password, '#');
  Gauge1 = Named<QProgressBar>("Gauge1");
  Gauge1->setFixedWidth(kGaugeWidth);
  Gauge1->setRange(0, 1);
  Gauge1->setValue(0);
  BitBtn2 = Named<QPushButton>("BitBtn2", "Atualizar Banco");

  // Two halves side by side, master left and target right, in the same rows.
  auto* grid = new QGridLayout(GroupBox1);
  grid->setContentsMargins(6, 2, 6, 4);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(3);
  auto side = [grid](int AColumn, QLabel* ATitle, QRadioButton* AOption, QLineEdit* APath,
                     QLabel* AUserLabel, QLineEdit* AUser, QLabel* APasswordLabel,
                     QLineEdit* APassword) {
    grid->addWidget(ATitle, 0, AColumn, 1, 5);
    grid->addWidget(AOption, 1, AColumn);
    grid->addWidget(APath, 1, AColumn + 1, 1, 4);
    grid->addWidget(AUserLabel, 2, AColumn, Qt::AlignRight);
    grid->addWidget(AUser, 2, AColumn + 1);
    grid->addWidget(APasswordLabel, 2, AColumn + 2, Qt::AlignRight);
    grid->addWidget(APassword, 2, AColumn + 3);
    grid->setColumnStretch(AColumn + 4, 1);
  };
  side(0, Label1, rbMasterFromDatabase, fnDatabaseMaster, LabelMUser, EditMUser, LabelMPswd,
       EditMPswd);
  grid->setColumnMinimumWidth(5, 12);
  side(6, Label2, rbTargetFromDatabase, fnDatabaseTarget, LabelTUser, EditTUser, LabelTPswd,
       EditTPswd);
  grid->addWidget(Gauge1, 3, 1, 1, 3, Qt::AlignLeft);
  grid->addWidget(BitBtn2, 3, 7, 1, 4, Qt::AlignRight);
  for (QLineEdit* field : {EditMUser, EditMPswd, EditTUser, EditTPswd}) field->setFixedWidth(104);
  return GroupBox1;
}
