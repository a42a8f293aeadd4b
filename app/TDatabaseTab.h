#pragma once

#include <QWidget>

#include "TShellPaths.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class TDataMdIbx;
class TDialogs;
class TUpdateRunner;
struct TSettings;

// The tab "Atualizar Banco de Dados": the master and target databases, the update command
// "Atualizar Banco", the engine's log and the update script. The command runs on a worker
// thread; meanwhile the button is disabled and the result pane read-only.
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

 public slots:
  void rbFromClick();
  void LogNextLine(const QString& ALogLine);
  void ProgressUpdate(int AValue, int AMaxValue);
  void BitBtn2Click();
  // The update command: starts it on the worker; the closing message follows in
  // UpdateEnded.
  void AtualizarBD();

 signals:
  // The command has ended and its closing message box has been closed.
  void UpdateFinished();

 private:
  void BuildControls();
  QWidget* BuildDatabasesGroup();
  void UpdaterConnected();
  void ScriptLineWritten(const QString& ALine);
  void UpdateEnded();
  void SetUpdating(bool AUpdating);

  TDialogs& FDialogs;
  TShellPaths FPaths;
  TUpdateRunner* FRunner;
  bool FUpdating = false;

  QGroupBox* GroupBox1;
  QLabel* Label1;
  QLabel* Label2;
  QRadioButton* rbMasterFromDatabase;
  QRadioButton* rbTargetFromDatabase;
  QLineEdit* fnDatabaseMaster;
  QLineEdit* fnDatabaseTarget;
  QLabel* LabelMUser;
  QLabel* LabelTUser;
  QLabel* LabelMPswd;
  QLabel* LabelTPswd;
  QLineEdit* EditMUser;
  QLineEdit* EditMPswd;
  QLineEdit* EditTUser;
  QLineEdit* EditTPswd;
  QProgressBar* Gauge1;
  QPushButton* BitBtn2;
  QGroupBox* GroupBox2;
  QPlainTextEdit* MemoExtr;
  QGroupBox* GroupBox3;
  QPlainTextEdit* MemoResult;
};
