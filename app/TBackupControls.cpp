#include "TBackupControls.h"

#include <QCheckBox>
#include <QPushButton>
#include <QThread>

#include "DatabaseName.h"
#include "NamedControl.h"
#include "TDialogs.h"
#include "platform/Platform.h"
#include "settings/BackupSettings.h"
#include "text/Utf8.h"

namespace {

QString FromBytes(const std::string& ABytes) {
  return QString::fromStdString(ToDisplayText(ABytes));
}

}  // namespace

TBackupControls::TBackupControls(TDialogs& ADialogs, TShellPaths APaths, QObject* AParent)
    : QObject(AParent), FDialogs(ADialogs), FPaths(std::move(APaths)) {
  cbBackupBeforeUpdate = Named<QCheckBox>("cbBackupBeforeUpdate", "Fazer backup antes de atualizar");
  cbBackupBeforeUpdate->setChecked(true);
  cbBackupBeforeUpdate->setToolTip(
      "Antes do primeiro comando, faz um backup do banco do cliente pelo serviço de backup "
      "do Firebird");
  bUndoUpdate = Named<QPushButton>("bUndoUpdate", "Desfazer última atualização");
  bUndoUpdate->setAutoDefault(true);
  bUndoUpdate->setToolTip("Restaura o backup feito antes da última atualização");
  bUndoUpdate->setEnabled(false);
  connect(bUndoUpdate, &QPushButton::clicked, this, &TBackupControls::bUndoUpdateClick);
}

TBackupControls::~TBackupControls() {
  if (FThread) FThread->wait();
}

std::string TBackupControls::DataFolder() const {
  return FPaths.ExecutableFolder.empty() ? platform::ExecutableFolder() : FPaths.ExecutableFolder;
}

void TBackupControls::PrepareRequest(TUpdateRequest& ARequest) const {
  if (cbBackupBeforeUpdate->isChecked()) ARequest.Backup = LoadBackupOptions(FPaths.IniFileName);
}

void TBackupControls::UpdateEnded(const TUpdateRequest& ARequest, const TUpdateResult& AResult) {
  if (ARequest.DryRun) return;
  FUndoable.reset();
  // The login the target was opened with: one entered when asked, else the request's.
  if (AResult.Backup)
    FUndoable = TUndoable{ARequest.TargetDB,
                          AResult.EnteredTargetLogin.value_or(
                              ARequest.TargetLogin.value_or(TIsqlLogin::FromEnvironment())),
                          *AResult.Backup};
  bUndoUpdate->setEnabled(FUndoable && !FBusy);
}

void TBackupControls::SetBusy(bool ABusy) {
  FBusy = ABusy;
  cbBackupBeforeUpdate->setEnabled(!ABusy);
  bUndoUpdate->setEnabled(FUndoable && !ABusy);
}

void TBackupControls::bUndoUpdateClick() {
  if (!FUndoable || FBusy || FThread) return;
  const QString when = FromBytes(platform::FormatLocalDateTime(FUndoable->Backup.Time));
  if (!FDialogs.AskYesNo("Desfazer a última atualização?\n\nBanco: " + FromBytes(FUndoable->Database) +
                         "\nBackup de " + when + ": " + FromBytes(FUndoable->Backup.File) +
                         "\n\nO banco volta ao estado do backup. O banco atual não é apagado: fica "
                         "guardado ao lado dele, com outro nome."))
    return;
  TRestoreRequest request{FUndoable->Database, FUndoable->Login, FUndoable->Backup.File, DataFolder()};
  // A server checks the password: one entered at the update's login prompt is asked again.
  if (request.Login.Password.empty() && fb::IsServerDatabaseName(request.Database)) {
    QString user = QString::fromStdString(request.Login.User), password;
    if (!FDialogs.AskLogin(FromBytes(request.Database),
                           QString::fromUtf8("A restauração precisa da senha do banco."), user, password))
      return;
    request.Login = {user.toStdString(), password.toStdString()};
  }
  FResult = TRestoreResult();
  FError.clear();
  emit RestoreStarted();
  FThread.reset(QThread::create([this, request] {
    TBackupEvents events;
    events.OnLog = [this](const std::string& AText) { emit LogLine(FromBytes(AText)); };
    try {
      FResult = RestoreDatabase(request, events);
    } catch (const std::runtime_error& error) {
      // Refused or failed: the window says so when the worker has ended.
      FError = error.what();
    }
  }));
  connect(FThread.get(), &QThread::finished, this, &TBackupControls::ThreadEnded, Qt::QueuedConnection);
  FThread->start();
}

void TBackupControls::ThreadEnded() {
  FThread->wait();
  FThread.reset();
  const QString when = FromBytes(platform::FormatLocalDateTime(FUndoable->Backup.Time));
  QString outcome;
  if (FError.empty()) {
    outcome = "Banco restaurado do backup de " + when;
    // Undone: the same backup again would only replace the database with itself.
    FUndoable.reset();
    if (!FQuiet)
      FDialogs.ShowMessage(outcome + "." +
                           (FResult.KeptAs.empty()
                                ? QString()
                                : "\n\nO banco anterior está guardado em " + FromBytes(FResult.KeptAs) + "."));
  } else {
    outcome = "Erro: o backup não foi restaurado";
    if (!FQuiet)
      FDialogs.ShowProblem("Desfazer última atualização",
                           "Banco do cliente (Target): " + FromBytes(FUndoable->Database) +
                               "\nO backup de " + when + " não foi restaurado.",
                           "Mensagem:\n" + FromBytes(FError));
  }
  emit RestoreFinished(FError.empty(), outcome);
}
