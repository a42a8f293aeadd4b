#pragma once

#include <QWidget>

#include "TShellPaths.h"

class QTabWidget;
class TChangeLogTab;
class TDatabaseTab;
class TDataMdIbx;
class TDialogs;
class TDownloadTab;

// The main window: the three tabs, opening on "Atualizar Banco de Dados". Its creation loads
// the settings, its destruction saves them. Each time it is shown it loads the download list
// and reads the change log, once it is on the screen. Closing it while a download runs ends
// the transfer as a pause does; while an update command runs, it asks whether to cancel it,
// and if so closes once the command has stopped. It never waits for the change log.
class TFPrincipal : public QWidget {
  Q_OBJECT

 public:
  TFPrincipal(TDataMdIbx& ADataModule, TDialogs& ADialogs, TShellPaths APaths,
              QWidget* AParent = nullptr);
  ~TFPrincipal() override;

 public slots:
  // The system asks the program to end (TSessionEndSignals): the window closes without a
  // question, whatever it has open. The open box is closed as its cancel would; a running
  // update is stopped at its next statement boundary as "Cancelar" does, a transfer ends as a
  // pause does, a restore runs to its end; then the window closes, and the program ends as
  // after any close (the settings saved, the connections closed). Asked again, nothing more.
  void EndSession();

 protected:
  void showEvent(QShowEvent* AEvent) override;
  void closeEvent(QCloseEvent* AEvent) override;

 private:
  void FormCreate();
  // The download list, then the change log: each half shows its own failure in its own tab,
  // and neither keeps the other from running. No box comes up at start.
  void FormShow();
  void FormDestroy();
  // A command has ended: a close asked for meanwhile takes effect now.
  void CommandFinished();

  TDialogs& FDialogs;
  TShellPaths FPaths;
  bool FCloseRequested = false;
  bool FSessionEnding = false;

  QTabWidget* PageControl1;
  TDownloadTab* TabSheet1;
  TDatabaseTab* TabSheet2;
  TChangeLogTab* TabSheet3;
};
