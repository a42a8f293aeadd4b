// The database tab's handlers: the settings it shows, the enabling rule, the engine's two
// callbacks and the update command.

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>

#include "TDatabaseTab.h"
#include "TDialogs.h"
#include "TUpdateRunner.h"
#include "settings/TSettings.h"
#include "text/Utf8.h"

namespace {

QString FromBytes(const std::string& ABytes) {
  return QString::fromStdString(ToDisplayText(ABytes));
}

void EnableSide(bool AEnabled, QLineEdit* APath, std::initializer_list<QWidget*> AOthers) {
  APath->setEnabled(AEnabled);
  for (QWidget* control : AOthers) control->setEnabled(AEnabled);
  QPalette colours = APath->palette();
  colours.setColor(QPalette::Base, APath->style()->standardPalette().color(
                                       AEnabled ? QPalette::Base : QPalette::Button));
  APath->setPalette(colours);
}

}  // namespace

void TDatabaseTab::ApplySettings(const TSettings& ASettings) {
  fnDatabaseMaster->clear();
  fnDatabaseTarget->clear();
  MemoExtr->clear();
  MemoResult->clear();
  fnDatabaseMaster->setText(FromBytes(ASettings.MasterDB));
  fnDatabaseTarget->setText(FromBytes(ASettings.TargetDB));
  // A false option changes nothing: the option stays as created, selected.
  if (ASettings.MasterFromDatabase) rbMasterFromDatabase->setChecked(true);
  if (ASettings.TargetFromDatabase) rbTargetFromDatabase->setChecked(true);
  rbFromClick();
}

TSettings TDatabaseTab::CurrentSettings() const {
  TSettings settings;
  settings.MasterDB = fnDatabaseMaster->text().toStdString();
  settings.TargetDB = fnDatabaseTarget->text().toStdString();
  settings.MasterFromDatabase = rbMasterFromDatabase->isChecked();
  settings.TargetFromDatabase = rbTargetFromDatabase->isChecked();
  return settings;
}

bool TDatabaseTab::IsUpdating() const {
  return FUpdating;
}

void TDatabaseTab::rbFromClick() {
  EnableSide(rbMasterFromDatabase->isChecked(), fnDatabaseMaster,
             {EditMUser, EditMPswd, LabelMUser, LabelMPswd});
  EnableSide(rbTargetFromDatabase->isChecked(), fnDatabaseTarget,
             {EditTUser, EditTPswd, LabelTUser, LabelTPswd});
}

void TDatabaseTab::LogNextLine(const QString& ALogLine) {
  MemoExtr->appendPlainText(ALogLine);
  // The newest line stays in view, also while another tab is shown.
  MemoExtr->verticalScrollBar()->setValue(MemoExtr->verticalScrollBar()->maximum());
}

void TDatabaseTab::ProgressUpdate(int AValue, int AMaxValue) {
  // The maximum first; the minimum goes down with it when it is below.
  if (AMaxValue > Gauge1->minimum()) {
    Gauge1->setMaximum(AMaxValue);
  } else {
    // An empty range would turn the bar into a busy indicator: the bar is empty instead.
    Gauge1->setRange(AMaxValue, AMaxValue + 1);
  }
  Gauge1->setValue(AValue);
}

void TDatabaseTab::BitBtn2Click() {
  AtualizarBD();
}

void TDatabaseTab::AtualizarBD() {
  if (IsUpdating()) return;
  TUpdateRequest request;
  request.MasterDB = fnDatabaseMaster->text().toStdString();
  request.TargetDB = fnDatabaseTarget->text().toStdString();
  request.MasterLogin =
      TDatabaseLogin{EditMUser->text().toStdString(), EditMPswd->text().toStdString()};
  request.TargetLogin =
      TDatabaseLogin{EditTUser->text().toStdString(), EditTPswd->text().toStdString()};
  request.IniFileName = FPaths.IniFileName;
  request.ExecutableFolder = FPaths.ExecutableFolder;
  SetUpdating(true);
  FRunner->Start(request);
}

void TDatabaseTab::UpdaterConnected() {
  MemoExtr->clear();
  MemoResult->clear();
}

void TDatabaseTab::ScriptLineWritten(const QString& ALine) {
  MemoResult->appendPlainText(ALine);
}

void TDatabaseTab::UpdateEnded() {
  const TUpdateResult& result = FRunner->Result();
  if (!result.ErrorMessage.empty()) {
    const QString message = FromBytes(result.ErrorMessage);
    FDialogs.ShowMessage(message);
    MemoResult->appendPlainText("Error: " + message);
  } else {
    FDialogs.ShowMessage(QString::fromStdString(ClosingMessage(result)));
  }
  SetUpdating(false);
  emit UpdateFinished();
}

void TDatabaseTab::SetUpdating(bool AUpdating) {
  FUpdating = AUpdating;
  BitBtn2->setEnabled(!AUpdating);
  MemoResult->setReadOnly(AUpdating);
}
