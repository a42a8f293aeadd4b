// The download tab's handlers: the download command and its buttons, the downloader's events
// as the bar and the label show them, and the grid's rows.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <climits>

#include "DownloadTypes.h"
#include "EDownloadError.h"
#include "FileNames.h"
#include "MonitorFigures.h"
#include "RowStatus.h"
#include "TDialogs.h"
#include "TDownloadListModel.h"
#include "TDownloadRunner.h"
#include "TDownloadTab.h"
#include "TLogPane.h"

void TDownloadTab::LoadDownloadList() {
  lListStatus->hide();
  FListProblem.clear();
  try {
    FModel->LoadFromFile(kListFileName);
  } catch (const EDownloadListError& error) {
    // No list is the ordinary case of a program started from anywhere but the list's folder:
    // a line in the tab says so, and "Download" says it again if clicked.
    const QString folder = QDir::toNativeSeparators(QDir::currentPath());
    FListProblem =
        QFileInfo::exists(kListFileName)
            ? QString("A lista de downloads %1 não pôde ser lida: %2")
                  .arg(QDir(folder).filePath(kListFileName), QString::fromStdString(error.what()))
            : QString("Nenhuma lista de downloads: o arquivo %1 não está na pasta em que o "
                      "programa foi iniciado (%2).")
                  .arg(kListFileName, folder);
    lListStatus->setText(FListProblem);
    lListStatus->show();
  }
}

bool TDownloadTab::IsDownloading() const {
  return FDownloading;
}

void TDownloadTab::EndForClose() {
  if (!IsDownloading()) return;
  FClosing = true;
  FRunner->Interrupt();
}

void TDownloadTab::bDownloadClick() {
  if (IsDownloading()) return;
  try {
    FRunRows = FList.Rows();
  } catch (const EDownloadListError& error) {
    // The list did not load: the click ends with what the line above the grid says.
    FDialogs.ShowError(FListProblem.isEmpty() ? QString::fromStdString(error.what()) : FListProblem);
    return;
  }
  FCloseWhenDone = false;
  FRowsDone = 0;
  FModel->ClearStatuses();
  MemoDownloadLog->clear();
  SetDownloading(true);
  FRunner->Start(FRunRows);
}

void TDownloadTab::bPauseClick() {
  FRunner->Downloader().SetDownloadStatus(stPause);
}

void TDownloadTab::bStopClick() {
  FRunner->Downloader().SetDownloadStatus(stStop);
}

void TDownloadTab::cbxBufferSizeChange(int AIndex) {
  FRunner->Downloader().SetSizeRecvBuffer(cbxBufferSize->itemText(AIndex).toInt());
}

void TDownloadTab::HookStatus(int AReason, qint64 ABytesToDownload, qint64 ABytesDownloaded,
                              int AStatus) {
  switch (AReason) {
    case HR_SocketClose:
      if (AStatus == stStop) {
        ProgressBar1->setValue(0);
        lConnectionInfo->setText("Download Encerrado...");
      } else if (AStatus == stPause) {
        lConnectionInfo->setText("Download Pausado...");
      }
      // Between two rows of a command "Download" stays off: one command at a time.
      bDownload->setEnabled(!IsDownloading());
      bPause->setEnabled(false);
      bStop->setEnabled(false);
      break;
    case HR_Connect:
      ProgressBar1->setValue(0);
      bDownload->setEnabled(false);
      bPause->setEnabled(true);
      bStop->setEnabled(true);
      break;
    case HR_ReadCount:
      FBarStep = ABytesToDownload > INT_MAX ? ABytesToDownload / INT_MAX + 1 : 1;
      // A size the server did not tell leaves the bar empty rather than busy.
      ProgressBar1->setMaximum(ABytesToDownload > 0 ? BarPosition(ABytesToDownload) : 1);
      ProgressBar1->setValue(BarPosition(ABytesDownloaded));
      break;
    default:
      break;
  }
}

void TDownloadTab::HookMonitor(qint64 ABytesToDownload, qint64 ABytesDownloaded,
                               double AAverageSpeed, uint, uint, uint ASec) {
  ProgressBar1->setValue(BarPosition(ABytesDownloaded));
  lConnectionInfo->setText(QString::fromStdString(FormatMonitorText(
      ABytesToDownload, ABytesDownloaded, AAverageSpeed, ASec, FNumberFormat)));
}

void TDownloadTab::fACBrDownloadAfterDownload(int AStatus) {
  if (AStatus == stDownload && CheckBox1->isChecked()) FCloseWhenDone = true;
}

int TDownloadTab::BarPosition(qint64 ABytes) const {
  return static_cast<int>(ABytes / FBarStep);
}

void TDownloadTab::DownloadEnded() {
  SetDownloading(false);
  // Rows an interrupt or an error kept from starting say so too.
  for (int row = FRowsDone; row < static_cast<int>(FRunRows.size()); ++row)
    FModel->SetRowStatus(row, kRowNotTried, true);
  const QString closing = FRunner->Error().isEmpty()
                              ? QString::fromStdString(FRunner->Summary().Message)
                              : ErrorBoxText(FRunner->Error());
  MemoDownloadLog->AppendLine(closing);
  if (!FClosing) {
    if (!FRunner->Error().isEmpty())
      FDialogs.ShowError(FRunner->Error());
    else
      FDialogs.ShowMessage(closing);
  }
  emit DownloadFinished();
  if (FCloseWhenDone && !FClosing) emit CloseRequested();
}

void TDownloadTab::SetDownloading(bool ADownloading) {
  FDownloading = ADownloading;
  bDownload->setEnabled(!ADownloading);
  if (!ADownloading) {
    bPause->setEnabled(false);
    bStop->setEnabled(false);
  }
  FModel->SetReadOnly(ADownloading);
  FInsertRow->setEnabled(!ADownloading);
  FDeleteRow->setEnabled(!ADownloading);
}

void TDownloadTab::GridRowChanged(int ARow) {
  DBGrid1->setCurrentIndex(FModel->index(ARow, 0));
  FModel->SetRowStatus(ARow, kRowRunning, false);
  if (ARow < static_cast<int>(FRunRows.size()))
    MemoDownloadLog->AppendLine(
        "Baixando: " + QString::fromStdString(UrlForDisplay(FRunRows[static_cast<size_t>(ARow)].URL)));
}

void TDownloadTab::RowDone(int ARow, bool AFailed, const QString& AStatus) {
  FModel->SetRowStatus(ARow, AStatus, AFailed);
  FRowsDone = ARow + 1;
}

void TDownloadTab::InsertGridRow() {
  const int row = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : 0;
  if (FModel->insertRows(row, 1)) DBGrid1->setCurrentIndex(FModel->index(row, 0));
}

void TDownloadTab::DeleteGridRow() {
  if (DBGrid1->currentIndex().isValid()) FModel->removeRows(DBGrid1->currentIndex().row(), 1);
}
