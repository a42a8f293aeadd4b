#pragma once

#include <QWidget>
#include <memory>

class QPlainTextEdit;
class QPushButton;
class TChangeLogReadTask;
class TDialogs;
struct TChangeLogOutcome;

// The tab "Alterações do Sistema": the product's change log, read from the maker's server on
// a worker thread once the window is shown. The connection stays with the tab until it goes.
// A read that failed leaves a line saying so in the pane and "Tentar novamente", which reads
// again. The window never waits for a read: a tab that goes while one is pending drops it.
class TChangeLogTab : public QWidget {
  Q_OBJECT

 public:
  explicit TChangeLogTab(TDialogs& ADialogs, QWidget* AParent = nullptr);
  // Drops a read still running without waiting for it.
  ~TChangeLogTab() override;

  // The second half of the window's show handler: starts reading and returns at once. The
  // text fills the pane when it arrives; a failure to connect shows "Erro de Conexão" in an
  // error box titled after the change log, any later failure the server's message in the
  // error box. Nothing is read when no server is set, nor while a read is still running.
  void ReadChangeLog();
  bool IsReading() const { return FReading; }

 public slots:
  void bRetryChangeLogClick();

 signals:
  // A read has ended, and its box, if it had one, has been closed.
  void ReadFinished();

 private:
  void ShowOutcome(const TChangeLogOutcome& AOutcome);
  void ShowReadFailed();

  TDialogs& FDialogs;
  std::shared_ptr<TChangeLogReadTask> FRead;
  bool FReading = false;

  QPlainTextEdit* MemoAlteracoes;
  QWidget* FRetryRow;
  QPushButton* bRetryChangeLog;
};
