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
// the settings, its destruction saves them. Closing it while an update command runs waits
// for the command to end.
class TFPrincipal : public QWidget {
  Q_OBJECT

 public:
  TFPrincipal(TDataMdIbx& ADataModule, TDialogs& ADialogs, TShellPaths APaths,
              QWidget* AParent = nullptr);
  ~TFPrincipal() override;

 protected:
  void closeEvent(QCloseEvent* AEvent) override;

 private:
  void FormCreate();
  void FormDestroy();
  void UpdateFinished();

  TDialogs& FDialogs;
  TShellPaths FPaths;
  bool FCloseRequested = false;

  QTabWidget* PageControl1;
  TDownloadTab* TabSheet1;
  TDatabaseTab* TabSheet2;
  TChangeLogTab* TabSheet3;
};
