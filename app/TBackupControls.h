#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "TShellPaths.h"
#include "backup/BackupRecord.h"
#include "backup/TDatabaseRestore.h"
#include "service/TUpdateService.h"

class QCheckBox;
class QPushButton;
class QThread;
class TDialogs;

// The database tab's backup: the checkbox "Fazer backup antes de atualizar", which puts a
// backup into each update's request, and the button "Desfazer última atualização", which
// follows the target field: it is offered while the database in the field has a backup in the
// record (backups.tsv), the newest of which it restores, and its tooltip says that backup's
// time. The button asks first, naming the database and the backup's time, then restores that
// backup on a worker thread (RestoreDatabase) with the login of the target's fields; its log
// lines and its end arrive queued on the window's thread. A backup restored once is not
// offered again until a newer one is taken. Times are shown as "2026-12-13 21:50:49". The tab
// places both controls and owns this object.
class TBackupControls : public QObject {
  Q_OBJECT

 public:
  // ATargetLogin reads the target's login from the tab's fields when the button is clicked.
  TBackupControls(TDialogs& ADialogs, TShellPaths APaths, std::function<TDatabaseLogin()> ATargetLogin,
                  QObject* AParent = nullptr);
  // Waits for a restore still running: a restore cannot be stopped half-way.
  ~TBackupControls() override;

  QCheckBox* CheckBox() const { return cbBackupBeforeUpdate; }
  QPushButton* UndoButton() const { return bUndoUpdate; }

  // Puts the backup into an update's request when the box is ticked: the settings file's
  // [Backup] Folder= and Keep=, recorded in the request's folder.
  void PrepareRequest(TUpdateRequest& ARequest) const;
  // The target field names ADatabase now: the button offers its newest recorded backup.
  void FollowTarget(const std::string& ADatabase);
  // An update has ended: a backup it took is now the newest of its target.
  void UpdateEnded(const TUpdateRequest& ARequest, const TUpdateResult& AResult);
  // After a backup that failed: asks for another backup folder and keeps it in the settings
  // file ([Backup] Folder=) for the next update; the log says where it went.
  void ChooseFolder();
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
  // What the button would undo: the database in the target field and its newest backup.
  struct TUndoable {
    std::string Database;
    TBackupEntry Backup;
  };

  void ThreadEnded();
  std::string DataFolder() const;
  void ShowUndoable();

  TDialogs& FDialogs;
  TShellPaths FPaths;
  std::function<TDatabaseLogin()> FTargetLogin;
  std::string FTarget;                 // the database the target field names
  std::optional<TBackupEntry> FNewest;  // its newest recorded backup
  std::set<std::string> FRestored;     // backup files restored since the window opened
  TUndoable FRestoring;                // of the restore running or last run
  std::unique_ptr<QThread> FThread;
  TRestoreResult FResult;
  std::string FError;  // why the restore failed; empty when it succeeded
  bool FBusy = false;
  bool FQuiet = false;

  QCheckBox* cbBackupBeforeUpdate;
  QPushButton* bUndoUpdate;
};
