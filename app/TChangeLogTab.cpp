#include "TChangeLogTab.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "NamedControl.h"
#include "TChangeLogReadTask.h"
#include "TDialogs.h"

namespace {

constexpr const char* kReadFailedLine = "Não foi possível ler as alterações do sistema.";

}  // namespace

TChangeLogTab::TChangeLogTab(TDialogs& ADialogs, QWidget* AParent)
    : QWidget(AParent), FDialogs(ADialogs) {
  MemoAlteracoes = Named<QPlainTextEdit>("MemoAlteracoes");
  MemoAlteracoes->setReadOnly(true);
  QPalette colours = MemoAlteracoes->palette();
  colours.setColor(QPalette::Base, Qt::black);
  colours.setColor(QPalette::Text, QColor(0xFF, 0xFF, 0x00));
  MemoAlteracoes->setPalette(colours);
  MemoAlteracoes->setFont(QFont("Arial", 8));
  MemoAlteracoes->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  MemoAlteracoes->setWordWrapMode(QTextOption::WordWrap);
  MemoAlteracoes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoAlteracoes->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  bRetryChangeLog = Named<QPushButton>("bRetryChangeLog", "Tentar novamente");
  bRetryChangeLog->setAutoDefault(true);
  bRetryChangeLog->setToolTip("Lê de novo as alterações do sistema no servidor");
  // Under the pane, shown only after a read failed: until then the pane fills the tab.
  FRetryRow = new QWidget;
  auto* retryRow = new QHBoxLayout(FRetryRow);
  retryRow->setContentsMargins(4, 4, 4, 4);
  retryRow->addWidget(bRetryChangeLog);
  retryRow->addStretch(1);
  FRetryRow->hide();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(MemoAlteracoes, 1);
  layout->addWidget(FRetryRow);
  connect(bRetryChangeLog, &QPushButton::clicked, this, &TChangeLogTab::bRetryChangeLogClick);
}

TChangeLogTab::~TChangeLogTab() {
  // The read's thread posts to this tab: from here on it drops its outcome instead.
  if (FRead) FRead->Abandon();
}

void TChangeLogTab::ReadChangeLog() {
  if (FReading) return;
  TChangeLogSettings settings;
  try {
    settings = TChangeLogSettings::FromEnvironment();
  } catch (const std::exception& error) {
    // A setting that is not valid (the port) is the show handler's error: the error box.
    FDialogs.ShowError(QString::fromStdString(error.what()));
    return;
  }
  if (!settings.HasHost()) return;
  FReading = true;
  FRetryRow->hide();
  FRead = TChangeLogReadTask::Start(std::move(settings), [this](const TChangeLogOutcome& AOutcome) {
    QMetaObject::invokeMethod(
        this, [this, AOutcome] { ShowOutcome(AOutcome); }, Qt::QueuedConnection);
  });
}

void TChangeLogTab::bRetryChangeLogClick() {
  MemoAlteracoes->clear();
  ReadChangeLog();
}

void TChangeLogTab::ShowOutcome(const TChangeLogOutcome& AOutcome) {
  FReading = false;
  switch (AOutcome.Kind) {
    case TChangeLogOutcome::TKind::Read:
      MemoAlteracoes->setPlainText(QString::fromStdString(AOutcome.Text));
      break;
    case TChangeLogOutcome::TKind::ConnectionFailed:
      ShowReadFailed();
      FDialogs.ShowProblem(
          "Alterações do Sistema",
          QString::fromStdString(AOutcome.Message) +
              "\n\nNão foi possível conectar ao servidor das alterações do sistema (o histórico "
              "de versões do produto). A atualização do banco não depende dele.\nA aba "
              "\"Alterações do Sistema\" tem o botão \"Tentar novamente\".",
          AOutcome.Detail.empty() ? QString()
                                  : "Motivo:\n" + QString::fromStdString(AOutcome.Detail));
      break;
    case TChangeLogOutcome::TKind::Failed:
      ShowReadFailed();
      FDialogs.ShowError(QString::fromStdString(AOutcome.Message));
      break;
  }
  emit ReadFinished();
}

void TChangeLogTab::ShowReadFailed() {
  MemoAlteracoes->setPlainText(kReadFailedLine);
  FRetryRow->show();
}
