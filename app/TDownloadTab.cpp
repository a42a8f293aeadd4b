/*
 * Builds the download tab's widgets and wires them up. The buttons and the buffer-size choice go
 * to the tab's handlers. The runner's signals (a row starting or ending, log lines, the
 * downloader's status and monitor figures, the end of the command) go to the tab's slots, and its
 * log lines go straight to the log pane. The grid shows the list model over FList, with the log
 * under it in a vertical splitter.
 */
#include "TDownloadTab.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "LimeOnBlack.h"
#include "NamedControl.h"
#include "TDownloadListModel.h"
#include "TDownloadRunner.h"
#include "TLogPane.h"

namespace {

// The sizes offered in the box. cbxBufferSizeChange turns the chosen text into a number with
// toInt, so each entry must be plain decimal digits.
const char* const kBufferSizes[] = {"1024", "2048", "4096", "8192", "16384", "32768", "65536"};
// This text must be one of kBufferSizes: if it is missing, setCurrentText changes nothing and the
// first item stays shown.
constexpr const char* kShownBufferSize = "65536";
constexpr int kButtonWidth = 90;
// The grid's name column at first; the status column takes the rest of the width.
constexpr int kNameColumnWidth = 220;
// The log under the grid, in lines at first; the splitter between them moves.
constexpr int kLogLines = 5;

}  // namespace

TDownloadTab::TDownloadTab(TDialogs& ADialogs, QWidget* AParent)
    : QWidget(AParent),
      FDialogs(ADialogs),
      FModel(new TDownloadListModel(FList, this)),
      FRunner(new TDownloadRunner(this)),
      FNumberFormat(platform::UserNumberFormat()) {
  // This has to run before the connects below: each of them uses a widget pointer that
  // BuildControls sets, and MemoDownloadLog receives the runner's LogLine.
  BuildControls();
  connect(bDownload, &QPushButton::clicked, this, &TDownloadTab::bDownloadClick);
  connect(bPause, &QPushButton::clicked, this, &TDownloadTab::bPauseClick);
  connect(bStop, &QPushButton::clicked, this, &TDownloadTab::bStopClick);
  // Only a choice of the operator changes the size: until then the downloader keeps its own.
  connect(cbxBufferSize, &QComboBox::activated, this, &TDownloadTab::cbxBufferSizeChange);
  connect(FRunner, &TDownloadRunner::HookStatus, this, &TDownloadTab::HookStatus);
  connect(FRunner, &TDownloadRunner::HookMonitor, this, &TDownloadTab::HookMonitor);
  connect(FRunner, &TDownloadRunner::AfterDownload, this,
          &TDownloadTab::fACBrDownloadAfterDownload);
  connect(FRunner, &TDownloadRunner::Row, this, &TDownloadTab::GridRowChanged);
  connect(FRunner, &TDownloadRunner::RowDone, this, &TDownloadTab::RowDone);
  connect(FRunner, &TDownloadRunner::LogLine, MemoDownloadLog, &TLogPane::AppendLine);
  connect(FRunner, &TDownloadRunner::Finished, this, &TDownloadTab::DownloadEnded);
}

TDownloadTab::~TDownloadTab() {
  // A download still running ends now, as a pause does, while all it reports to is still here.
  delete FRunner;
}

void TDownloadTab::BuildControls() {
  bDownload = Named<QPushButton>("bDownload", "Download");
  bPause = Named<QPushButton>("bPause", "Pause");
  bStop = Named<QPushButton>("bStop", "Stop");
  // Pause and Stop stay off until the downloader reports HR_Connect for a transfer, and
  // SetDownloading turns them off again when the command ends.
  bPause->setEnabled(false);
  bStop->setEnabled(false);
  for (QPushButton* button : {bDownload, bPause, bStop}) {
    button->setFixedWidth(kButtonWidth);
    button->setAutoDefault(true);  // Enter activates the focused button, as in a dialog
  }
  ProgressBar1 = Named<QProgressBar>("ProgressBar1");
  // This range holds only until the first HR_ReadCount, which sets the maximum to the file size
  // counted in bar steps.
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  CheckBox1 = Named<QCheckBox>("CheckBox1", "Fechar após download");
  lConnectionInfo = Named<QLabel>("lConnectionInfo", "Connection Info");
  lConnectionInfo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label4 = Named<QLabel>("Label4", "BufferSize");
  cbxBufferSize = Named<QComboBox>("cbxBufferSize");
  for (const char* size : kBufferSizes) cbxBufferSize->addItem(size);
  cbxBufferSize->setCurrentText(kShownBufferSize);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(bDownload);
  buttons->addStretch(1);
  buttons->addWidget(bPause);
  buttons->addStretch(1);
  buttons->addWidget(bStop);
  // The label's right edge stays put: a longer text grows to the left.
  auto* status = new QHBoxLayout;
  status->addWidget(CheckBox1);
  status->addStretch(1);
  status->addWidget(lConnectionInfo);
  status->addSpacing(16);
  status->addWidget(Label4);
  status->addWidget(cbxBufferSize);

  // Hidden until LoadDownloadList has a problem to report. Plain text keeps a path or error
  // message from being read as markup.
  lListStatus = Named<QLabel>("lListStatus");
  lListStatus->setTextFormat(Qt::PlainText);
  lListStatus->setWordWrap(true);
  lListStatus->hide();

  MemoDownloadLog = Named<TLogPane>("MemoDownloadLog");
  ShowLimeOnBlack(MemoDownloadLog);
  MemoDownloadLog->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto* gridAndLog = Named<QSplitter>("SplitterDownloads", Qt::Vertical);
  gridAndLog->setChildrenCollapsible(false);
  gridAndLog->addWidget(BuildGrid());
  gridAndLog->addWidget(MemoDownloadLog);
  // When the tab is resized, the grid takes all the height gained or lost and the log keeps its
  // own.
  gridAndLog->setStretchFactor(0, 1);
  gridAndLog->setStretchFactor(1, 0);
  // For example, a line spacing of 16 gives 16 × 5 + 8 = 88 pixels, enough for kLogLines lines
  // with a margin.
  const int logHeight = MemoDownloadLog->fontMetrics().lineSpacing() * kLogLines + 8;
  gridAndLog->setSizes({1000, logHeight});

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);
  layout->addWidget(lListStatus);
  layout->addWidget(gridAndLog, 1);
  layout->addLayout(buttons);
  layout->addWidget(ProgressBar1);
  layout->addLayout(status);
}

QWidget* TDownloadTab::BuildGrid() {
  DBGrid1 = Named<QTableView>("DBGrid1");
  DBGrid1->setModel(FModel);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid1->horizontalHeader()->setStretchLastSection(true);
  DBGrid1->setColumnWidth(TDownloadListModel::kNameColumn, kNameColumnWidth);
  // Rows are 4 pixels taller than the font, so the lime-on-black text is not clipped.
  DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);
  ShowLimeOnBlack(DBGrid1);
  DBGrid1->horizontalHeader()->setStyleSheet(
      "QHeaderView::section { background-color: silver; color: black; padding: 1px 4px; "
      "border: 1px solid gray; }");

  // The grid's own keys for a row: Insert adds one above the current row, Ctrl+Delete
  // deletes the current row.
  FInsertRow = new QAction("Inserir linha", DBGrid1);
  FInsertRow->setShortcut(Qt::Key_Insert);
  // The key acts only while the focus is in the grid. Insert or Ctrl+Delete typed in the log or on
  // a button does nothing, and SetDownloading disables both actions while a command runs.
  FInsertRow->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(FInsertRow, &QAction::triggered, this, &TDownloadTab::InsertGridRow);
  FDeleteRow = new QAction("Excluir linha", DBGrid1);
  FDeleteRow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
  FDeleteRow->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(FDeleteRow, &QAction::triggered, this, &TDownloadTab::DeleteGridRow);
  // Actions act only once they are added to a widget. Adding them to the grid, together with the
  // context set above, keeps their keys in the grid.
  DBGrid1->addAction(FInsertRow);
  DBGrid1->addAction(FDeleteRow);
  return DBGrid1;
}
