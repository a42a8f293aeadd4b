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
class TLogPane;
class TRunStatusLine;
class TUpdateRunner;
struct TSettings;

// The tab "Atualizar Banco de Dados": the master and target databases, the update command
// "Atualizar Banco" and its preview "Visualizar Script", the engine's log and the update
// script. A command runs on a worker thread; meanwhile both command buttons are disabled, the
// result pane is read-only and "Cancelar" stops the run at its next statement boundary. The
// status line under the bar says where the run stands and for how long it has run.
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
  void UpdaterConnected();
  void ScriptLineWritten(const QString& ALine);
  void StageReported(int APhase, const QString& ADetail, int AValue, int AMaxValue);
  void UpdaterProgress(int AValue, int AMaxValue);
  void UpdateEnded();
  void SetUpdating(bool AUpdating);
  // The undo button's restore runs as a command of its own (TDatabaseTabBackup.cpp).
  void ConnectBackupControls();

  TDialogs& FDialogs;
  TShellPaths FPaths;
  TUpdateRunner* FRunner;
  TBackupControls* FBackup;  // the backup checkbox and the undo button
  TUpdateRequest FRequest;  // of the running or last command
  bool FUpdating = false;
  bool FClosing = false;
  bool FComparing = false;  // the engine's progress drives the bar only while it compares

  QGroupBox* GroupBox1;
  QLabel* Label1;
  QLabel* Label2;
  QRadioButton* rbMasterFromDatabase;
  QRadioButton* rbTargetFromDatabase;
  QLineEdit* fnDatabaseMaster;
  QLineEdit* fnDatabaseTarget;
  QPushButton* bBrowseTarget;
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
  QGroupBox* GroupBox3;
  QPlainTextEdit* MemoResult;
};
