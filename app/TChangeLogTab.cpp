#include "TChangeLogTab.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "NamedControl.h"
#include "TChangeLogBackgroundRead.h"
#include "TDialogs.h"

TChangeLogTab::TChangeLogTab(TDialogs& ADialogs, QWidget* AParent)
    : QWidget(AParent), FDialogs(ADialogs), FRead(std::make_unique<TChangeLogBackgroundRead>()) {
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
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(MemoAlteracoes);
}

TChangeLogTab::~TChangeLogTab() {
  // The read's thread posts to this tab: it ends before anything of the tab goes.
  FRead.reset();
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
  FRead->Start(std::move(settings), [this](const TChangeLogOutcome& AOutcome) {
    QMetaObject::invokeMethod(
        this, [this, AOutcome] { ShowOutcome(AOutcome); }, Qt::QueuedConnection);
  });
}

void TChangeLogTab::ShowOutcome(const TChangeLogOutcome& AOutcome) {
  FReading = false;
  switch (AOutcome.Kind) {
    case TChangeLogOutcome::TKind::Read:
      MemoAlteracoes->setPlainText(QString::fromStdString(AOutcome.Text));
      break;
    case TChangeLogOutcome::TKind::ConnectionFailed:
      FDialogs.ShowMessage(QString::fromStdString(AOutcome.Message));
      break;
    case TChangeLogOutcome::TKind::Failed:
      FDialogs.ShowError(QString::fromStdString(AOutcome.Message));
      break;
  }
  emit ReadFinished();
}
