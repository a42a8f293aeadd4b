// The database tab's handlers: the settings it shows, the enabling rule, the engine's
// callbacks, the update command, its preview and its cancel.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include "TBackupControls.h"
#include "TDatabaseTab.h"
#include "TDialogs.h"
#include "TLogPane.h"
#include "TRunStatusLine.h"
#include "TUpdateRunner.h"
#include "UDBStructureUpdater.h"
#include "platform/Platform.h"
#include "service/ErrorExplanation.h"
#include "service/ScriptSummary.h"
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
  FBackup->CheckBox()->setChecked(ASettings.BackupBeforeUpdate);
  rbFromClick();
}

TSettings TDatabaseTab::CurrentSettings() const {
  TSettings settings;
  settings.MasterDB = fnDatabaseMaster->text().toStdString();
  settings.TargetDB = fnDatabaseTarget->text().toStdString();
  settings.MasterFromDatabase = rbMasterFromDatabase->isChecked();
  settings.TargetFromDatabase = rbTargetFromDatabase->isChecked();
  settings.BackupBeforeUpdate = FBackup->CheckBox()->isChecked();
  return settings;
}

bool TDatabaseTab::IsUpdating() const {
  return FUpdating;
}

QString TDatabaseTab::FailureLogFileName() const {
  const std::string folder =
      FPaths.ExecutableFolder.empty() ? platform::ExecutableFolder() : FPaths.ExecutableFolder;
  return QString::fromStdString(FailureLogFileIn(folder));
}

void TDatabaseTab::rbFromClick() {
  EnableSide(rbMasterFromDatabase->isChecked(), fnDatabaseMaster,
             {EditMUser, EditMPswd, LabelMUser, LabelMPswd});
  EnableSide(rbTargetFromDatabase->isChecked(), fnDatabaseTarget,
             {EditTUser, EditTPswd, LabelTUser, LabelTPswd});
}

void TDatabaseTab::LogNextLine(const QString& ALogLine) {
  MemoExtr->AppendLine(ALogLine);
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
  StartCommand(false);
}

void TDatabaseTab::bPreviewScriptClick() {
  StartCommand(true);
}

void TDatabaseTab::StartCommand(bool ADryRun) {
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
  request.FailureLogFile = FailureLogFileName().toStdString();
  request.DryRun = ADryRun;
  FBackup->PrepareRequest(request);
  FRequest = request;
  FComparing = true;
  SetUpdating(true);
  lRunStatus->Start(ADryRun ? "Visualizar Script: abrindo os bancos" : "Abrindo os bancos");
  FRunner->Start(request);
}

void TDatabaseTab::bCancelClick() {
  if (!IsUpdating() || FRunner->StopRequested()) return;
  FRunner->RequestStop();
  bCancel->setEnabled(false);
  LogNextLine("Cancelamento solicitado: a atualizacao para ao fim do comando em andamento.");
}

void TDatabaseTab::CancelForClose() {
  FClosing = true;
  FBackup->CloseQuietly();
  FRunner->RequestStop();
  bCancel->setEnabled(false);
}

void TDatabaseTab::UpdaterConnected() {
  MemoExtr->clear();
  MemoResult->clear();
}

void TDatabaseTab::ScriptLineWritten(const QString& ALine) {
  MemoResult->appendPlainText(ALine);
}

void TDatabaseTab::StageReported(int APhase, const QString& ADetail, int AValue, int AMaxValue) {
  const auto phase = static_cast<TUpdatePhase>(APhase);
  FComparing = phase == TUpdatePhase::Comparing;
  lRunStatus->ShowStage(phase, ADetail, AValue, AMaxValue);
  // The bar follows the phase: its own count, or a busy bar while a phase has none yet. The
  // comparison has its count in the engine's progress.
  if (AMaxValue > 0)
    ProgressUpdate(AValue, AMaxValue);
  else if (!FComparing)
    Gauge1->setRange(0, 0);
}

void TDatabaseTab::UpdaterProgress(int AValue, int AMaxValue) {
  if (FComparing) ProgressUpdate(AValue, AMaxValue);
}

void TDatabaseTab::UpdateEnded() {
  const TUpdateResult& result = FRunner->Result();
  // A bar still busy (a phase without a count) shows how the run ended: full when it came
  // to its end, empty when not.
  if (Gauge1->maximum() == 0)
    ProgressUpdate(result.ErrorMessage.empty() && !result.Cancelled ? 1 : 0, 1);
  bOpenFailureLog->setEnabled(!FRequest.DryRun && result.FailureCount > 0 &&
                              platform::FileExists(FRequest.FailureLogFile));
  if (!result.ErrorMessage.empty()) {
    const TErrorExplanation explanation = ExplainError(result, FRequest);
    lRunStatus->Finish("Erro: " + FromBytes(explanation.Subject));
    if (!FClosing)
      FDialogs.ShowProblem(
          FromBytes(explanation.Subject), FromBytes(explanation.Text).trimmed(),
          FromBytes(explanation.DetailCaption) + "\n" + FromBytes(explanation.Detail));
    MemoResult->appendPlainText("Error: " + FromBytes(result.ErrorMessage));
  } else if (FRequest.DryRun && !result.Cancelled) {
    lRunStatus->Finish("Visualização concluída; nada foi aplicado");
    for (const std::string& line :
         PreviewSummary(SummarizeScript(result.Script), result.WarningCount, result.FailureCount))
      LogNextLine(QString::fromStdString(line));
  } else {
    const QString closing = QString::fromStdString(ClosingMessage(result));
    lRunStatus->Finish(closing);
    if (!FClosing) FDialogs.ShowMessage(closing);
  }
  FBackup->UpdateEnded(FRequest, result);
  SetUpdating(false);
  emit UpdateFinished();
}

void TDatabaseTab::SetUpdating(bool AUpdating) {
  FUpdating = AUpdating;
  BitBtn2->setEnabled(!AUpdating);
  bPreviewScript->setEnabled(!AUpdating);
  bCancel->setEnabled(AUpdating);
  bBrowseTarget->setEnabled(!AUpdating);
  bSaveLog->setEnabled(!AUpdating);
  if (AUpdating) bOpenFailureLog->setEnabled(false);
  MemoResult->setReadOnly(AUpdating);
  FBackup->SetBusy(AUpdating);
}
