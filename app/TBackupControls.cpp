/*
 * Keeps the undo button in step with the target's newest recorded backup and restores that backup
 * on a worker thread. FollowTarget and UpdateEnded refresh FNewest from the record, and
 * ShowUndoable combines it with FRestored and FBusy into the button's state. A click copies the
 * target and its backup into FRestoring, the worker writes FResult or FError, and ThreadEnded
 * reads them back on the window's thread.
 */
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

// Every byte string shown in the window, paths and messages alike, passes through ToDisplayText
// before it becomes a QString.
QString FromBytes(const std::string& ABytes) {
  return QString::fromStdString(ToDisplayText(ABytes));
}

// A backup's time as the window shows every date: "2026-12-13 21:50:49", whatever the locale.
QString ShownTime(std::time_t ATime) {
  return QString::fromStdString(RecordTime(ATime));
}

}  // namespace

TBackupControls::TBackupControls(TDialogs& ADialogs, TShellPaths APaths,
                                 std::function<TDatabaseLogin()> ATargetLogin, QObject* AParent)
    : QObject(AParent), FDialogs(ADialogs), FPaths(std::move(APaths)), FTargetLogin(std::move(ATargetLogin)) {
  cbBackupBeforeUpdate = Named<QCheckBox>("cbBackupBeforeUpdate", "Fazer backup antes de atualizar");
  cbBackupBeforeUpdate->setChecked(true);
  cbBackupBeforeUpdate->setToolTip(
      "Antes do primeiro comando, faz um backup do banco do cliente pelo serviço de backup "
      "do Firebird");
  bUndoUpdate = Named<QPushButton>("bUndoUpdate", "Desfazer última atualização");
  bUndoUpdate->setAutoDefault(true);
  connect(bUndoUpdate, &QPushButton::clicked, this, &TBackupControls::bUndoUpdateClick);
  // FNewest is still empty here, so the button starts disabled with the no-backup tooltip until
  // FollowTarget runs.
  ShowUndoable();
}

TBackupControls::~TBackupControls() {
  // The worker's lambda writes FResult and FError and emits LogLine through this object, so it
  // must end before the members go.
  if (FThread) FThread->wait();
}

std::string TBackupControls::DataFolder() const {
  // An empty executable folder in the paths falls back to the platform's own; both the record and
  // the restore use this folder.
  return FPaths.ExecutableFolder.empty() ? platform::ExecutableFolder() : FPaths.ExecutableFolder;
}

void TBackupControls::PrepareRequest(TUpdateRequest& ARequest) const {
  if (cbBackupBeforeUpdate->isChecked()) ARequest.Backup = LoadBackupOptions(FPaths.IniFileName);
}

void TBackupControls::ChooseFolder() {
  const std::string folder = LoadBackupOptions(FPaths.IniFileName).Folder;
  const QString start = QString::fromStdString(folder.empty() ? DataFolder() : folder);
  const QString chosen = FDialogs.AskFolderName("Pasta de backup", start);
  if (chosen.isEmpty()) return;
  try {
    SaveBackupFolder(FPaths.IniFileName, chosen.toStdString());
  } catch (const std::exception& error) {
    // Nothing was kept: the next update backs up where it did.
    FDialogs.ShowError(QString::fromStdString(error.what()));
    return;
  }
  emit LogLine("Pasta de backup escolhida: " + chosen + " (gravada em " +
               FromBytes(FPaths.IniFileName) + ", seção [Backup], chave Folder). Clique em "
               "Atualizar Banco para atualizar com o backup nela.");
}

void TBackupControls::FollowTarget(const std::string& ADatabase) {
  FTarget = ADatabase;
  // Cleared first, so a database with no recorded backups leaves the button with nothing to offer.
  FNewest.reset();
  const std::vector<TBackupEntry> backups = TBackupRecord::In(DataFolder()).Of(ADatabase);
  // The last entry the record gives for this database is taken as its newest.
  if (!backups.empty()) FNewest = backups.back();
  ShowUndoable();
}

void TBackupControls::UpdateEnded(const TUpdateRequest& ARequest, const TUpdateResult& AResult) {
  // Only an update that took a backup re-reads the record; its new file is not in FRestored, so
  // the button is offered again.
  if (AResult.Backup) FollowTarget(ARequest.TargetDB);
}

void TBackupControls::ShowUndoable() {
  const bool restored = FNewest && FRestored.count(FNewest->File) > 0;
  // All three must hold: a newest backup, not yet restored, and no command running.
  bUndoUpdate->setEnabled(FNewest && !restored && !FBusy);
  if (!FNewest)
    bUndoUpdate->setToolTip("Nenhum backup registrado para o banco do campo Target");
  else if (restored)
    bUndoUpdate->setToolTip("O último backup deste banco, de " + ShownTime(FNewest->Time) +
                            ", já foi restaurado");
  else
    bUndoUpdate->setToolTip("Restaura o backup de " + ShownTime(FNewest->Time) +
                            ", o último deste banco: " + FromBytes(FNewest->File));
}

void TBackupControls::SetBusy(bool ABusy) {
  FBusy = ABusy;
  cbBackupBeforeUpdate->setEnabled(!ABusy);
  ShowUndoable();
}

void TBackupControls::bUndoUpdateClick() {
  // The public slot checks the same rule as the button itself, and also refuses while a worker
  // still exists.
  if (!FNewest || FRestored.count(FNewest->File) > 0 || FBusy || FThread) return;
  // A copy, so that a FollowTarget during the restore changes neither what is restored nor what
  // ThreadEnded reports.
  const TUndoable undoable{FTarget, *FNewest};
  const QString when = ShownTime(undoable.Backup.Time);
  if (!FDialogs.AskYesNo("Desfazer a última atualização?\n\nBanco: " + FromBytes(undoable.Database) +
                         "\nBackup de " + when + ": " + FromBytes(undoable.Backup.File) +
                         "\n\nO banco volta ao estado do backup. O banco atual não é apagado: fica "
                         "guardado ao lado dele, com outro nome."))
    return;
  TRestoreRequest request{undoable.Database, FTargetLogin(), undoable.Backup.File, DataFolder()};
  // A server checks the password: without one in the fields, it is asked for.
  if (request.Login.Password.empty() && fb::IsServerDatabaseName(request.Database)) {
    QString user = QString::fromStdString(request.Login.User), password;
    if (!FDialogs.AskLogin(FromBytes(request.Database),
                           QString::fromUtf8("A restauração precisa da senha do banco."), user, password))
      return;
    // The login entered here serves only this restore; the tab's fields are left as they are.
    request.Login = {user.toStdString(), password.toStdString()};
  }
  FRestoring = undoable;
  // Cleared before the start, so ThreadEnded sees only this run's result or error.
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
  // finished is emitted on the worker thread; queued, ThreadEnded runs on this object's thread
  // instead.
  connect(FThread.get(), &QThread::finished, this, &TBackupControls::ThreadEnded, Qt::QueuedConnection);
  FThread->start();
}

void TBackupControls::ThreadEnded() {
  // finished comes just before the thread ends, so the thread is waited for before the QThread is
  // destroyed, and IsRestoring turns false only after that.
  FThread->wait();
  FThread.reset();
  const QString when = ShownTime(FRestoring.Backup.Time);
  QString outcome;
  if (FError.empty()) {
    outcome = "Banco restaurado do backup de " + when;
    // Undone: the same backup again would only replace the database with itself.
    FRestored.insert(FRestoring.Backup.File);
    ShowUndoable();
    if (!FQuiet)
      FDialogs.ShowMessage(outcome + "." +
                           (FResult.KeptAs.empty()
                                ? QString()
                                : "\n\nO banco anterior está guardado em " + FromBytes(FResult.KeptAs) + "."));
  } else {
    outcome = "Erro: o backup não foi restaurado";
    if (!FQuiet)
      FDialogs.ShowProblem("Desfazer última atualização",
                           "Banco do cliente (Target): " + FromBytes(FRestoring.Database) +
                               "\nO backup de " + when + " não foi restaurado.",
                           "Mensagem:\n" + FromBytes(FError));
  }
  emit RestoreFinished(FError.empty(), outcome);
}
