#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "TShellPaths.h"
#include "backup/TDatabaseRestore.h"
#include "service/TUpdateService.h"

class QCheckBox;
class QPushButton;
class QThread;
class TDialogs;

// The database tab's backup: the checkbox "Fazer backup antes de atualizar", which puts a
// backup into each update's request, and the button "Desfazer última atualização", offered
// after a run that took one. The button asks first, naming the database and the backup's
// time, then restores that backup on a worker thread (RestoreDatabase); its log lines and its
// end arrive queued on the window's thread. The tab places both controls and owns this object.
class TBackupControls : public QObject {
  Q_OBJECT

 public:
  TBackupControls(TDialogs& ADialogs, TShellPaths APaths, QObject* AParent = nullptr);
  // Waits for a restore still running: a restore cannot be stopped half-way.
  ~TBackupControls() override;

  QCheckBox* CheckBox() const { return cbBackupBeforeUpdate; }
  QPushButton* UndoButton() const { return bUndoUpdate; }

  // Puts the backup into an update's request when the box is ticked: the settings file's
  // [Backup] Folder= and Keep=, recorded in the request's folder.
  void PrepareRequest(TUpdateRequest& ARequest) const;
  // An update has ended: the button undoes it when it took a backup; any other run that could
  // have applied something leaves nothing to undo. A preview changes nothing.
  void UpdateEnded(const TUpdateRequest& ARequest, const TUpdateResult& AResult);
  // While a command runs, neither control can be used.
  void SetBusy(bool ABusy);
  bool IsRestoring() const { return FThread != nullptr; }

 signals:
  // The restore has been confirmed and starts on the worker.
  void RestoreStarted();
  void LogLine(const QString& AText);
  // The restore has ended and its closing box has been closed (none after CloseQuietly);
  // AOutcome says how it ended.
  void RestoreFinished(bool ARestored, const QString& AOutcome);

 public slots:
  void bUndoUpdateClick();
  // The window is closing: the restore's closing box is not shown.
  void CloseQuietly() { FQuiet = true; }

 private:
  // What the button would undo: the last update's backup, its database and login.
  struct TUndoable {
    std::string Database;
    TDatabaseLogin Login;
    TBackupTaken Backup;
  };

  void ThreadEnded();
  std::string DataFolder() const;

  TDialogs& FDialogs;
  TShellPaths FPaths;
  std::optional<TUndoable> FUndoable;
  std::unique_ptr<QThread> FThread;
  TRestoreResult FResult;
  std::string FError;  // why the restore failed; empty when it succeeded
  bool FBusy = false;
  bool FQuiet = false;

  QCheckBox* cbBackupBeforeUpdate;
  QPushButton* bUndoUpdate;
};
