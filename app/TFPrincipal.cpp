#include "TFPrincipal.h"

#include <QCloseEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "TChangeLogTab.h"
#include "TDatabaseTab.h"
#include "TDialogs.h"
#include "TDownloadTab.h"
#include "settings/TSettings.h"

TFPrincipal::TFPrincipal(TDataMdIbx& ADataModule, TDialogs& ADialogs, TShellPaths APaths,
                         QWidget* AParent)
    : QWidget(AParent), FDialogs(ADialogs), FPaths(std::move(APaths)) {
  setObjectName("FPrincipal");
  setWindowTitle("Orvanta Atualizador Versão 1.0");
  setFont(QFont("Arial", 8));
  resize(896, 411);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  TabSheet1 = new TDownloadTab;
  TabSheet1->setObjectName("TabSheet1");
  TabSheet2 = new TDatabaseTab(ADataModule, ADialogs, FPaths);
  TabSheet2->setObjectName("TabSheet2");
  TabSheet3 = new TChangeLogTab;
  TabSheet3->setObjectName("TabSheet3");
  PageControl1->addTab(TabSheet1, "Download de Arquivos");
  PageControl1->addTab(TabSheet2, "Atualizar Banco de Dados");
  PageControl1->addTab(TabSheet3, "Alterações do Sistema");
  PageControl1->setCurrentWidget(TabSheet2);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PageControl1);

  connect(TabSheet2, &TDatabaseTab::UpdateFinished, this, &TFPrincipal::UpdateFinished);
  FormCreate();
}

TFPrincipal::~TFPrincipal() {
  FormDestroy();
}

void TFPrincipal::FormCreate() {
  try {
    TabSheet2->ApplySettings(TSettings::Load(FPaths.IniFileName));
  } catch (const std::exception& error) {
    // An error in the creation handler is shown, and the window is created all the same.
    FDialogs.ShowError(QString::fromStdString(error.what()));
  }
}

void TFPrincipal::FormDestroy() {
  try {
    TabSheet2->CurrentSettings().Save(FPaths.IniFileName);
  } catch (const std::exception& error) {
    // The settings could not be written; say so, and the program goes on ending.
    FDialogs.ShowError(QString::fromStdString(error.what()));
  }
}

void TFPrincipal::closeEvent(QCloseEvent* AEvent) {
  if (!TabSheet2->IsUpdating()) {
    AEvent->accept();
    return;
  }
  // The engine is never stopped mid-statement: the window closes once the command has ended.
  AEvent->ignore();
  if (FCloseRequested) return;
  FCloseRequested = true;
  TabSheet2->LogNextLine("Aguardando o fim da atualizacao em andamento para fechar a janela...");
}

void TFPrincipal::UpdateFinished() {
  if (FCloseRequested) close();
}
