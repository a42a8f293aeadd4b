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
#include <tuple>

#include "DatabaseName.h"
#include "TBackupControls.h"
#include "TDatabaseTab.h"
#include "TDialogs.h"
#include "TElidedPathLabel.h"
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
  ShowWhatIsMissing();
  // The focus starts where the work does: the master's "…" while there is no master, else
  // the target's path.
  (fnDatabaseMaster->text().isEmpty() ? static_cast<QWidget*>(bBrowseMaster) : fnDatabaseTarget)
      ->setFocus();
}

void TDatabaseTab::ShowWhatIsMissing() {
  // A run's outcome stays until a path changes: then it is about other databases.
  if (IsUpdating()) return;
  if (fnDatabaseMaster->text().trimmed().isEmpty())
    lRunStatus->ShowHint(
        "Escolha o banco master (o banco de referência) com o botão … ao lado do campo Master.");
  else if (fnDatabaseTarget->text().trimmed().isEmpty())
    lRunStatus->ShowHint("Escolha o banco do cliente com o botão … ao lado do campo Target.");
  else
    lRunStatus->ShowHint("");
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
  // Everything shown from here on is this run's: nothing of the last one is left to mislead.
  FHasRun = true;
  MemoExtr->clear();
  MemoResult->clear();
  lSavedLog->Clear();
  ProgressUpdate(0, 1);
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

void TDatabaseTab::ScriptLinesWritten(const QStringList& ALines) {
  MemoResult->appendPlainText(ALines.join('\n'));
}

void TDatabaseTab::StageReported(int APhase, const QString& ADetail, int AValue, int AMaxValue) {
  const auto phase = static_cast<TUpdatePhase>(APhase);
  lRunStatus->ShowStage(phase, ADetail, AValue, AMaxValue);
  // The bar follows each step with its own count, or is a busy bar while a step has none yet.
  if (AMaxValue > 0)
    ProgressUpdate(AValue, AMaxValue);
  else
    Gauge1->setRange(0, 0);
}

void TDatabaseTab::UpdateEnded() {
  const TUpdateResult& result = FRunner->Result();
  // Nothing is left to cancel, while the closing box is up too.
  bCancel->setEnabled(false);
  KeepEnteredLogins(result);
  // A run that failed leaves no percentage behind: what it counted is no measure of anything.
  // A bar still busy (a phase without a count) shows how the run ended: full when it came to
  // its end, empty when cancelled.
  if (!result.ErrorMessage.empty())
    Gauge1->reset();
  else if (Gauge1->maximum() == 0)
    ProgressUpdate(result.Cancelled ? 0 : 1, 1);
  bOpenFailureLog->setEnabled(!FRequest.DryRun && result.FailureCount > 0 &&
                              platform::FileExists(FRequest.FailureLogFile));
  if (!result.ErrorMessage.empty()) {
    const TErrorExplanation explanation = ExplainError(result, FRequest);
    lRunStatus->Finish("Erro: " + FromBytes(explanation.Subject));
    const QString subject = FromBytes(explanation.Subject);
    const QString text = FromBytes(explanation.Text).trimmed();
    const QString detail = FromBytes(explanation.DetailCaption) + "\n" + FromBytes(explanation.Detail);
    if (!FClosing) {
      // A local backup that failed offers another folder; a server's is a path on the server.
      if (result.BackupFailed && !fb::IsServerDatabaseName(FRequest.TargetDB)) {
        if (FDialogs.ShowProblemOffering(subject, text, detail, kChooseBackupFolder))
          FBackup->ChooseFolder();
      } else {
        FDialogs.ShowProblem(subject, text, detail);
      }
    }
    MemoResult->appendPlainText("Error: " + FromBytes(result.ErrorMessage));
    LogNextLine("Error: " + FromBytes(result.ErrorMessage));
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

void TDatabaseTab::KeepEnteredLogins(const TUpdateResult& AResult) {
  for (auto [login, user, password] :
       {std::tuple{&AResult.EnteredMasterLogin, EditMUser, EditMPswd},
        std::tuple{&AResult.EnteredTargetLogin, EditTUser, EditTPswd}}) {
    if (!login->has_value()) continue;
    user->setText(QString::fromStdString((*login)->User));
    password->setText(QString::fromStdString((*login)->Password));
  }
}

void TDatabaseTab::SetUpdating(bool AUpdating) {
  FUpdating = AUpdating;
  BitBtn2->setEnabled(!AUpdating);
  bPreviewScript->setEnabled(!AUpdating);
  bCancel->setEnabled(AUpdating);
  // The run works on what the fields said when it started, and they go on saying it.
  for (QPushButton* browse : {bBrowseMaster, bBrowseTarget}) browse->setEnabled(!AUpdating);
  for (QLineEdit* field :
       {fnDatabaseMaster, fnDatabaseTarget, EditMUser, EditMPswd, EditTUser, EditTPswd})
    field->setReadOnly(AUpdating);
  bSaveLog->setEnabled(!AUpdating);
  if (AUpdating) bOpenFailureLog->setEnabled(false);
  MemoResult->setReadOnly(AUpdating);
  FBackup->SetBusy(AUpdating);
}
