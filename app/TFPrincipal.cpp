#include "TFPrincipal.h"

#include <QCloseEvent>
#include <QShowEvent>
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
  setWindowTitle(QString(kProductName) + " Versão 1.0");
  setFont(QFont("Arial", 8));
  resize(896, 411);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  TabSheet1 = new TDownloadTab(ADialogs);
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

  connect(TabSheet2, &TDatabaseTab::UpdateFinished, this, &TFPrincipal::CommandFinished);
  connect(TabSheet1, &TDownloadTab::DownloadFinished, this, &TFPrincipal::CommandFinished);
  connect(TabSheet1, &TDownloadTab::CloseRequested, this, &QWidget::close);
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

void TFPrincipal::showEvent(QShowEvent* AEvent) {
  QWidget::showEvent(AEvent);
  // Run from the event loop, after the window has been shown: neither the list's error box
  // nor the change-log server keeps it from appearing. A spontaneous show (restoring a
  // minimized window) is no new showing.
  if (!AEvent->spontaneous())
    QMetaObject::invokeMethod(this, &TFPrincipal::FormShow, Qt::QueuedConnection);
}

void TFPrincipal::FormShow() {
  TabSheet1->LoadDownloadList();
  TabSheet3->ReadChangeLog();
}

void TFPrincipal::closeEvent(QCloseEvent* AEvent) {
  if (!TabSheet2->IsUpdating() && !TabSheet1->IsDownloading()) {
    AEvent->accept();
    return;
  }
  AEvent->ignore();
  if (FCloseRequested) return;
  // An update is stopped only if the operator says so (or the session ends), and then at its
  // next statement boundary: what ran stays committed, and the next run picks up the rest.
  if (TabSheet2->IsUpdating() && !FSessionEnding &&
      !FDialogs.AskYesNo("Uma atualização do banco está em andamento.\n\n"
                         "Cancelar a atualização e fechar a janela? Ela para ao fim do comando "
                         "em andamento; o que já foi aplicado fica, e a próxima atualização "
                         "completa o resto."))
    return;
  // A transfer ends at once, its partial file kept for the next Download. The window closes
  // once both have ended.
  FCloseRequested = true;
  TabSheet1->EndForClose();
  if (TabSheet2->IsUpdating()) {
    TabSheet2->CancelForClose();
    if (FSessionEnding)
      TabSheet2->LogNextLine("Encerramento pedido pelo sistema.");
    TabSheet2->LogNextLine("Aguardando o fim da atualizacao em andamento para fechar a janela...");
  }
  // The update may have ended while the question was open: nothing is left to wait for.
  if (!TabSheet2->IsUpdating() && !TabSheet1->IsDownloading()) AEvent->accept();
}

void TFPrincipal::EndSession() {
  if (FSessionEnding) return;
  FSessionEnding = true;
  FDialogs.EndSession();
  close();
}

void TFPrincipal::CommandFinished() {
  if (FCloseRequested) close();
}
