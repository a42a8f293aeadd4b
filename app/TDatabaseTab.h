#pragma once

#include <QWidget>

#include "TShellPaths.h"
#include "service/TUpdateService.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSplitter;
class TBackupControls;
class TDataMdIbx;
class TDialogs;
class TElidedPathLabel;
class TLogPane;
class TRunStatusLine;
class TUpdateRunner;
struct TSettings;

// The tab "Atualizar Banco de Dados": the master and target databases, each with its path
// (typed, or chosen with its "…") and its login, the update command "Atualizar Banco" and its
// preview "Visualizar Script", the engine's log and the update script. A command starts with
// empty panes and an empty bar and runs on a worker thread; meanwhile both command buttons are
// disabled, the paths and logins and the result pane are read-only, and "Cancelar" (or Esc)
// stops the run at its next statement boundary. The status line under the bar says where the
// run stands and for how long it has run, then how it ended until a path changes; otherwise
// what is still missing. After a run that failed, the bar shows no percentage.
// Passwords stay in memory: they are never saved, shown or logged.
class TDatabaseTab : public QWidget {
  Q_OBJECT

 public:
  TDatabaseTab(TDataMdIbx& ADataModule, TDialogs& ADialogs, TShellPaths APaths,
               QWidget* AParent = nullptr);
  ~TDatabaseTab() override;

  // Fills the fields from the settings as the window's creation does: the panes and path
  // fields emptied, then the settings' paths and options, then the enabling rule.
  void ApplySettings(const TSettings& ASettings);
  // What the window's destruction saves.
  TSettings CurrentSettings() const;

  // From the click until the command's closing message box has been closed.
  bool IsUpdating() const;
  // The window is closing: the running command is asked to stop, and it ends without its
  // closing box; UpdateFinished follows.
  void CancelForClose();
  // Where the failure log of a run from this tab is written.
  QString FailureLogFileName() const;

 public slots:
  void rbFromClick();
  void LogNextLine(const QString& ALogLine);
  void ProgressUpdate(int AValue, int AMaxValue);
  void BitBtn2Click();
  // The update command: starts it on the worker; the closing message follows in
  // UpdateEnded.
  void AtualizarBD();
  // The preview: builds the script against the target and shows it, applying nothing.
  void bPreviewScriptClick();
  void bCancelClick();
  void bBrowseTargetClick();
  // Chooses the master's file; the choice is saved at once as the settings' MasterDB.
  void bBrowseMasterClick();
  void bSaveLogClick();
  void bOpenFailureLogClick();

 signals:
  // The command has ended and its closing message box has been closed.
  void UpdateFinished();

 private:
  void BuildControls();
  QWidget* BuildDatabasesGroup();
  QWidget* BuildLogGroup();
  void BuildShortcuts();
  void StartCommand(bool ADryRun);
  void ScriptLinesWritten(const QStringList& ALines);
  void StageReported(int APhase, const QString& ADetail, int AValue, int AMaxValue);
  void UpdateEnded();
  void SetUpdating(bool AUpdating);
  // Before the first run: what the operator still has to set, in the status line.
  void ShowWhatIsMissing();
  // A login the operator entered when asked: it fills the side's fields for the next run.
  void KeepEnteredLogins(const TUpdateResult& AResult);
  // The undo button's restore runs as a command of its own (TDatabaseTabBackup.cpp).
  void ConnectBackupControls();

  TDialogs& FDialogs;
  TShellPaths FPaths;
  TUpdateRunner* FRunner;
  TBackupControls* FBackup;  // the backup checkbox and the undo button
  TUpdateRequest FRequest;  // of the running or last command
  bool FUpdating = false;
  bool FClosing = false;
  bool FHasRun = false;     // a command has been started since the window opened

  QGroupBox* GroupBox1;
  QLabel* Label1;
  QLabel* Label2;
  QRadioButton* rbMasterFromDatabase;
  QRadioButton* rbTargetFromDatabase;
  QLineEdit* fnDatabaseMaster;
  QLineEdit* fnDatabaseTarget;
  QPushButton* bBrowseTarget;
  QPushButton* bBrowseMaster;
  QLabel* LabelMUser;
  QLabel* LabelTUser;
  QLabel* LabelMPswd;
  QLabel* LabelTPswd;
  QLineEdit* EditMUser;
  QLineEdit* EditMPswd;
  QLineEdit* EditTUser;
  QLineEdit* EditTPswd;
  QProgressBar* Gauge1;
  TRunStatusLine* lRunStatus;
  QPushButton* BitBtn2;
  QPushButton* bPreviewScript;
  QPushButton* bCancel;
  QSplitter* SplitterPanes;
  QGroupBox* GroupBox2;
  TLogPane* MemoExtr;
  QPushButton* bSaveLog;
  QPushButton* bOpenFailureLog;
  TElidedPathLabel* lSavedLog;
  QGroupBox* GroupBox3;
  QPlainTextEdit* MemoResult;
};
