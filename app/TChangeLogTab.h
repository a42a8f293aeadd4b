#pragma once

#include <QWidget>
#include <memory>

class QPlainTextEdit;
class TChangeLogBackgroundRead;
class TDialogs;
struct TChangeLogOutcome;

// The tab "Alterações do Sistema": the product's change log, read from the maker's server on
// a worker thread once the window is shown. The connection stays with the tab until it goes.
class TChangeLogTab : public QWidget {
  Q_OBJECT

 public:
  explicit TChangeLogTab(TDialogs& ADialogs, QWidget* AParent = nullptr);
  // Waits for a read still running (bounded by the reader's time-outs).
  ~TChangeLogTab() override;

  // The second half of the window's show handler: starts reading and returns at once. The
  // text fills the pane when it arrives; a failure to connect shows "Erro de Conexão" in the
  // plain message box, any later failure the server's message in the error box. Nothing is
  // read when no server is set, nor while a read is still running.
  void ReadChangeLog();
  bool IsReading() const { return FReading; }

 signals:
  // A read has ended, and its box, if it had one, has been closed.
  void ReadFinished();

 private:
  void ShowOutcome(const TChangeLogOutcome& AOutcome);

  TDialogs& FDialogs;
  std::unique_ptr<TChangeLogBackgroundRead> FRead;
  bool FReading = false;

  QPlainTextEdit* MemoAlteracoes;
};
