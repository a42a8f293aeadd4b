/*
 * Builds the change-log pane with a status row under it and runs each read through
 * TChangeLogReadTask. ReadChangeLog sets FReading and shows the row; the task's callback, on the
 * reading thread, queues ShowOutcome onto the tab's thread, which clears FReading, fills the pane
 * and shows or hides the retry button by outcome. The destructor abandons a pending read so that
 * its callback no longer reaches the tab.
 */
#include "TChangeLogTab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "NamedControl.h"
#include "TChangeLogReadTask.h"

namespace {

// The pane's first line after every failure, whether of the settings, the connection or the
// server.
constexpr const char* kReadFailedLine = "Não foi possível ler as alterações do sistema.";

}  // namespace

TChangeLogTab::TChangeLogTab(QWidget* AParent) : QWidget(AParent) {
  MemoAlteracoes = Named<QPlainTextEdit>("MemoAlteracoes");
  MemoAlteracoes->setReadOnly(true);
  QPalette colours = MemoAlteracoes->palette();
  colours.setColor(QPalette::Base, Qt::black);
  // Yellow text on black, unlike the lime of the database tab's panes.
  colours.setColor(QPalette::Text, QColor(0xFF, 0xFF, 0x00));
  MemoAlteracoes->setPalette(colours);
  MemoAlteracoes->setFont(QFont("Arial", 8));
  MemoAlteracoes->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  MemoAlteracoes->setWordWrapMode(QTextOption::WordWrap);
  MemoAlteracoes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Read-only yet selectable, so the text can be copied.
  MemoAlteracoes->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  lChangeLogStatus = Named<QLabel>("lChangeLogStatus");
  lChangeLogStatus->setTextFormat(Qt::PlainText);
  bRetryChangeLog = Named<QPushButton>("bRetryChangeLog", "Tentar novamente");
  bRetryChangeLog->setAutoDefault(true);
  bRetryChangeLog->setToolTip("Lê de novo as alterações do sistema no servidor");
  // Hidden until a read fails; ShowReadFailed shows it and a successful read hides it again.
  bRetryChangeLog->hide();
  // Under the pane, shown only while a read is under way or after one failed: otherwise the
  // pane fills the tab.
  FStatusRow = new QWidget;
  auto* statusRow = new QHBoxLayout(FStatusRow);
  statusRow->setContentsMargins(4, 4, 4, 4);
  statusRow->addWidget(bRetryChangeLog);
  statusRow->addWidget(lChangeLogStatus, 1);
  FStatusRow->hide();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(MemoAlteracoes, 1);
  layout->addWidget(FStatusRow);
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
    // A setting that is not valid (the port): said in the tab, where the change log would be.
    MemoAlteracoes->setPlainText(QString(kReadFailedLine) + "\n\n" +
                                 QString::fromStdString(error.what()));
    return;
  }
  if (!settings.HasHost()) return;
  FReading = true;
  MemoAlteracoes->clear();
  // A retry keeps its button in its place, unavailable until the read has ended.
  bRetryChangeLog->setEnabled(false);
  lChangeLogStatus->setText("Lendo as alterações do sistema no servidor…");
  FStatusRow->show();
  FRead = TChangeLogReadTask::Start(std::move(settings), [this](const TChangeLogOutcome& AOutcome) {
    // The callback runs on the reading thread; invokeMethod with the tab as context queues
    // ShowOutcome onto the tab's thread, with the outcome copied into the lambda.
    QMetaObject::invokeMethod(
        this, [this, AOutcome] { ShowOutcome(AOutcome); }, Qt::QueuedConnection);
  });
}

void TChangeLogTab::bRetryChangeLogClick() {
  ReadChangeLog();
}

void TChangeLogTab::ShowOutcome(const TChangeLogOutcome& AOutcome) {
  // Every outcome ends the read and makes retry usable again, whether or not the button is shown.
  FReading = false;
  lChangeLogStatus->clear();
  bRetryChangeLog->setEnabled(true);
  switch (AOutcome.Kind) {
    case TChangeLogOutcome::TKind::Read:
      MemoAlteracoes->setPlainText(QString::fromStdString(AOutcome.Text));
      bRetryChangeLog->hide();
      FStatusRow->hide();
      break;
    case TChangeLogOutcome::TKind::ConnectionFailed:
      ShowReadFailed(
          QString::fromStdString(AOutcome.Message) +
          (AOutcome.Detail.empty() ? QString()
                                   : "\nMotivo: " + QString::fromStdString(AOutcome.Detail)) +
          "\n\nNão foi possível conectar ao servidor das alterações do sistema (o histórico de "
          "versões do produto). A atualização do banco não depende dele.");
      break;
    case TChangeLogOutcome::TKind::Failed:
      ShowReadFailed("Mensagem do servidor:\n" + QString::fromStdString(AOutcome.Message));
      break;
  }
  emit ReadFinished();
}

void TChangeLogTab::ShowReadFailed(const QString& AWhy) {
  MemoAlteracoes->setPlainText(QString(kReadFailedLine) + "\n\n" + AWhy);
  bRetryChangeLog->show();
  FStatusRow->show();
}
