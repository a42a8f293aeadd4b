#pragma once

#include <QWidget>
#include <vector>

#include "TDownloadList.h"
#include "platform/Platform.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class TDialogs;
class TDownloadListModel;
class TDownloadRunner;
class TLogPane;

// The tab "Download de Arquivos": the download list in a grid, and "Download", which fetches
// every file of it, one after the other, on a worker thread. While a transfer runs, "Pause"
// (the partial file stays for a later Download) and "Stop" (it is deleted) end it at once; the
// bar and the label follow the transfer. Each row's status (and why it failed) shows beside
// its name and in the log under the grid, which ends with the command's closing line. The
// grid's rows can be edited, added (Insert) and deleted (Ctrl+Delete) in memory, except while
// a download runs.
class TDownloadTab : public QWidget {
  Q_OBJECT

 public:
  // The name of the download list, looked up in the current directory.
  static constexpr const char* kListFileName = "ARQUIVOS.XML";

  explicit TDownloadTab(TDialogs& ADialogs, QWidget* AParent = nullptr);
  // A download still running ends as a pause does: its partial file stays.
  ~TDownloadTab() override;

  // The first half of the window's show handler: loads the download list into the grid. A
  // list that is missing or cannot be read is a line above the grid, which stays empty; the
  // list stays closed, and "Download" ends with its error.
  void LoadDownloadList();

  // From the click on "Download" until the command's closing box has been closed.
  bool IsDownloading() const;
  // The window is closing: the running transfer ends as a pause does, no further row starts
  // and no closing box is shown; DownloadFinished follows.
  void EndForClose();

 public slots:
  void bDownloadClick();
  void bPauseClick();
  void bStopClick();
  void cbxBufferSizeChange(int AIndex);
  void HookStatus(int AReason, qint64 ABytesToDownload, qint64 ABytesDownloaded, int AStatus);
  void HookMonitor(qint64 ABytesToDownload, qint64 ABytesDownloaded, double AAverageSpeed,
                   uint AHour, uint AMin, uint ASec);
  void fACBrDownloadAfterDownload(int AStatus);

 signals:
  // The command has ended and its closing box has been closed.
  void DownloadFinished();
  // "Fechar após download" was ticked and a transfer ended neither paused nor stopped: the
  // window is to close, now that the command has ended.
  void CloseRequested();

 private:
  void BuildControls();
  QWidget* BuildGrid();
  void GridRowChanged(int ARow);
  void RowDone(int ARow, bool AFailed, const QString& AStatus);
  void InsertGridRow();
  void DeleteGridRow();
  void DownloadEnded();
  void SetDownloading(bool ADownloading);
  // Byte counts as the bar shows them: the bar counts in ints, so files of 2 GiB and more are
  // shown in larger steps.
  int BarPosition(qint64 ABytes) const;

  TDialogs& FDialogs;
  TDownloadList FList;
  TDownloadListModel* FModel;
  TDownloadRunner* FRunner;
  QString FListProblem;  // why the list did not load, as the line above the grid says it
  std::vector<TDownloadRow> FRunRows;  // those of the running or last command
  int FRowsDone = 0;                   // of them, those whose transfer has ended
  platform::TNumberFormat FNumberFormat;
  qint64 FBarStep = 1;
  bool FDownloading = false;
  bool FClosing = false;
  bool FCloseWhenDone = false;

  QLabel* lListStatus;
  QTableView* DBGrid1;
  TLogPane* MemoDownloadLog;
  QAction* FInsertRow;
  QAction* FDeleteRow;
  QPushButton* bDownload;
  QPushButton* bPause;
  QPushButton* bStop;
  QProgressBar* ProgressBar1;
  QCheckBox* CheckBox1;
  QLabel* lConnectionInfo;
  QLabel* Label4;
  QComboBox* cbxBufferSize;
};
