#pragma once

#include <QWidget>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TChangeLogReadTask;
struct TChangeLogOutcome;

// The tab "Alterações do Sistema": the product's change log, read from the maker's server on
// a worker thread once the window is shown. The connection stays with the tab until it goes.
// Everything about the read is said in the tab itself, never in a box: a line under the pane
// while it reads, and after a failure the pane says why (the server's message, or "Erro de
// Conexão" with its reason) above "Tentar novamente", which reads again and stays in its
// place, unavailable, while it does. The window never waits for a read: a tab that goes while
// one is pending drops it.
class TChangeLogTab : public QWidget {
  Q_OBJECT

 public:
  explicit TChangeLogTab(QWidget* AParent = nullptr);
  // Drops a read still running without waiting for it.
  ~TChangeLogTab() override;

  // The second half of the window's show handler: starts reading and returns at once. The
  // text fills the pane when it arrives. Nothing is read when no server is set, nor while a
  // read is still running.
  void ReadChangeLog();
  bool IsReading() const { return FReading; }

 public slots:
  void bRetryChangeLogClick();

 signals:
  // A read has ended and the tab shows how.
  void ReadFinished();

 private:
  void ShowOutcome(const TChangeLogOutcome& AOutcome);
  void ShowReadFailed(const QString& AWhy);

  std::shared_ptr<TChangeLogReadTask> FRead;
  bool FReading = false;

  QPlainTextEdit* MemoAlteracoes;
  QWidget* FStatusRow;
  QLabel* lChangeLogStatus;
  QPushButton* bRetryChangeLog;
};
