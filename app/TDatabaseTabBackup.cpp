// The database tab's side of "Desfazer última atualização": the restore runs as a command of
// its own, in the log pane, the status line and the bar, while the other commands wait. It
// cannot be cancelled; a window closing meanwhile closes once it has ended.

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "TBackupControls.h"
#include "TDatabaseTab.h"
#include "TLogPane.h"
#include "TRunStatusLine.h"

void TDatabaseTab::ConnectBackupControls() {
  connect(FBackup, &TBackupControls::LogLine, this, &TDatabaseTab::LogNextLine);
  connect(fnDatabaseTarget, &QLineEdit::textChanged, this,
          [this](const QString& ATarget) { FBackup->FollowTarget(ATarget.toStdString()); });
  connect(FBackup, &TBackupControls::RestoreStarted, this, [this] {
    SetUpdating(true);
    bCancel->setEnabled(false);
    lRunStatus->Start("Restaurando backup");
    Gauge1->setRange(0, 0);
  });
  connect(FBackup, &TBackupControls::RestoreFinished, this, [this](bool ARestored, const QString& AOutcome) {
    if (ARestored)
      ProgressUpdate(1, 1);
    else
      Gauge1->reset();
    lRunStatus->Finish(AOutcome);
    SetUpdating(false);
    emit UpdateFinished();
  });
}
