// The tab "Download de Arquivos" against a real HTTP server on 127.0.0.1: its controls, the
// download list in the grid, and the download command on its worker thread with Pause, Stop,
// resumption and closing the window.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "DownloadTypes.h"
#include "Fixtures.h"
#include "TDownloadRunner.h"
#include "TDownloadTab.h"
#include "TFPrincipal.h"
#include "TempDatabase.h"
#include "TestHttpServer.h"
#include "WindowTestSupport.h"
#include "service/TDataMdIbx.h"

using namespace windowtest;
using testsupport::ReadFile;
using testsupport::TestBytes;
using testsupport::TTempFolder;
using testsupport::TTestHttpServer;

namespace {

constexpr int kRunTimeoutMs = 60000;
constexpr int kHeldBytes = 100000;

// The closing line of a download whose one failed row is AName.
QString OneFailed(const char* AName) {
  return QString::fromUtf8("Download concluído com falhas: 1 arquivo(s) não baixado(s): %1.").arg(AName);
}

bool Exists(const std::string& APath) {
  return std::filesystem::exists(APath);
}

}  // namespace

class DownloadTab : public QObject {
  Q_OBJECT

 private:
  // The window over a download list in the current directory, shown and with its list loaded.
  struct TWindow {
    TWindow(TDataMdIbx& AConnections, TRecordingDialogs& ADialogs, const TTempFolder& AFolder) {
      Window = std::make_unique<TFPrincipal>(
          AConnections, ADialogs, TShellPaths{AFolder.Path() + "none.ini", AFolder.Path()});
      ADialogs.Window = Window.get();
      Tab = Control<TDownloadTab>(Window.get(), "TabSheet1");
      Runner = Window->findChild<TDownloadRunner*>();
      Grid = Control<QTableView>(Window.get(), "DBGrid1");
      Download = Control<QPushButton>(Window.get(), "bDownload");
      Pause = Control<QPushButton>(Window.get(), "bPause");
      Stop = Control<QPushButton>(Window.get(), "bStop");
      Bar = Control<QProgressBar>(Window.get(), "ProgressBar1");
      Info = Control<QLabel>(Window.get(), "lConnectionInfo");
      CloseAfter = Control<QCheckBox>(Window.get(), "CheckBox1");
    }

    // Shows the window on this tab and waits until the list has been loaded.
    void ShowAndLoad(int AExpectedRows) {
      Control<QTabWidget>(Window.get(), "PageControl1")->setCurrentWidget(Tab);
      Window->show();
      QVERIFY(QTest::qWaitForWindowActive(Window.get()));
      QTRY_COMPARE(Grid->model()->rowCount(), AExpectedRows);
    }

    // Clicks "Download" and waits until the command's closing box has been closed.
    bool DownloadAndWait() {
      QSignalSpy finished(Tab, &TDownloadTab::DownloadFinished);
      QTest::mouseClick(Download, Qt::LeftButton);
      return finished.wait(kRunTimeoutMs);
    }

    // Clicks "Download" over a held answer and returns once every byte sent before the hold
    // is on disk and shown, with "Pause" and "Stop" enabled.
    bool StartHeld(TTestHttpServer& AServer) {
      QTest::mouseClick(Download, Qt::LeftButton);
      AServer.WaitUntilHolding();
      return QTest::qWaitFor([this] { return Bar->value() == kHeldBytes && Pause->isEnabled(); },
                             kRunTimeoutMs);
    }

    std::unique_ptr<TFPrincipal> Window;
    TDownloadTab* Tab;
    TDownloadRunner* Runner;
    QTableView* Grid;
    QPushButton* Download;
    QPushButton* Pause;
    QPushButton* Stop;
    QProgressBar* Bar;
    QLabel* Info;
    QCheckBox* CloseAfter;
  };

  // Writes the list into the current directory (the test's folder) and opens the window.
  TWindow NewWindow(const std::vector<TListRow>& ARows) {
    WriteDownloadList(FFolder->Path() + "ARQUIVOS.XML", ARows);
    return TWindow(FConnections, FDialogs, *FFolder);
  }
  std::string Files() const { return FFolder->Path() + "arquivos/"; }
  TListRow Row(const std::string& AName, const std::string& APath) const {
    return {AName, FServer->Url(APath), Files()};
  }

  std::unique_ptr<TTempFolder> FFolder;
  std::unique_ptr<TTestHttpServer> FServer;
  QString FStartFolder;
  TDataMdIbx FConnections;
  TRecordingDialogs FDialogs;

 private slots:
  void init() {
    FFolder = std::make_unique<TTempFolder>();
    std::filesystem::create_directory(Files());
    FServer = std::make_unique<TTestHttpServer>();
    FServer->AddFile("a.bin", TestBytes(70000, 1));
    FServer->AddFile("b.bin", TestBytes(50000, 2));
    FServer->AddFile("big.bin", TestBytes(300000, 3));
    FStartFolder = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(FFolder->Path()));
  }
  void cleanup() {
    QDir::setCurrent(FStartFolder);
    FDialogs = TRecordingDialogs();
    FServer.reset();
    FFolder.reset();
  }

  void ControlsWithTheirTextsAndStates() {
    TWindow w = NewWindow({});
    w.ShowAndLoad(0);
    QWidget* window = w.Window.get();
    QCOMPARE(w.Grid->model()->columnCount(), 2);
    QCOMPARE(w.Grid->model()->headerData(0, Qt::Horizontal).toString(), QString("NomeArquivo"));
    QCOMPARE(w.Grid->model()->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("Situação"));
    QCOMPARE(w.Grid->palette().color(QPalette::Base), QColor(Qt::black));
    QCOMPARE(w.Grid->palette().color(QPalette::Text), QColor(0, 255, 0));
    QVERIFY(w.Grid->horizontalHeader()->styleSheet().contains("background-color: silver"));
    QCOMPARE(w.Download->text(), QString("Download"));
    QCOMPARE(w.Pause->text(), QString("Pause"));
    QCOMPARE(w.Stop->text(), QString("Stop"));
    QVERIFY(w.Download->isEnabled());
    QVERIFY(!w.Pause->isEnabled());
    QVERIFY(!w.Stop->isEnabled());
    QCOMPARE(w.Bar->minimum(), 0);
    QCOMPARE(w.Bar->maximum(), 100);
    QCOMPARE(w.Bar->value(), 0);
    QCOMPARE(w.CloseAfter->text(), QString("Fechar após download"));
    QVERIFY(!w.CloseAfter->isChecked());
    QCOMPARE(w.Info->text(), QString("Connection Info"));
    QVERIFY(w.Info->alignment() & Qt::AlignRight);
    QCOMPARE(Control<QLabel>(window, "Label4")->text(), QString("BufferSize"));

    // From top to bottom: the grid, the buttons (left, middle, right), the bar, the rest.
    auto top = [window](QWidget* AControl) { return AControl->mapTo(window, QPoint()).y(); };
    auto left = [window](QWidget* AControl) { return AControl->mapTo(window, QPoint()).x(); };
    QVERIFY(top(w.Download) > top(w.Grid) + w.Grid->height() - 1);
    QCOMPARE(top(w.Pause), top(w.Download));
    QVERIFY(left(w.Download) < left(w.Pause) && left(w.Pause) < left(w.Stop));
    QVERIFY(top(w.Bar) > top(w.Download));
    QVERIFY(w.Bar->width() > w.Window->width() * 9 / 10);
    QVERIFY(top(w.CloseAfter) > top(w.Bar));
    QVERIFY(top(w.Info) > top(w.Bar));

    // Seven sizes, only these; "65536" shown while the downloader keeps its own size until
    // the operator chooses one.
    auto* sizes = Control<QComboBox>(window, "cbxBufferSize");
    QStringList entries;
    for (int i = 0; i < sizes->count(); ++i) entries << sizes->itemText(i);
    QCOMPARE(entries, (QStringList{"1024", "2048", "4096", "8192", "16384", "32768", "65536"}));
    QVERIFY(!sizes->isEditable());
    QCOMPARE(sizes->currentText(), QString("65536"));
    QCOMPARE(w.Runner->Downloader().SizeRecvBuffer(), 0);
    sizes->setFocus();
    QTest::keyClick(sizes, Qt::Key_Up);
    QCOMPARE(sizes->currentText(), QString("32768"));
    QCOMPARE(w.Runner->Downloader().SizeRecvBuffer(), 32768);
    QVERIFY(FDialogs.Errors.isEmpty());
  }

  void TwoFilesWithTheirFiguresAndTheClosingMessage() {
    TWindow w = NewWindow({Row("a.bin", "/files/a.bin"), Row("b.bin", "/files/b.bin")});
    w.ShowAndLoad(2);
    // A name edited in the grid is used, and the list file stays as it was.
    const std::string listFile = ReadFile("ARQUIVOS.XML");
    QVERIFY(w.Grid->model()->setData(w.Grid->model()->index(1, 0), "b-renomeado.bin"));
    QCOMPARE(w.Grid->model()->data(w.Grid->model()->index(1, 0)).toString(),
             QString("b-renomeado.bin"));
    QSignalSpy status(w.Runner, &TDownloadRunner::HookStatus);

    QVERIFY(w.DownloadAndWait());
    QCOMPARE(FDialogs.Messages, QStringList{"Download concluído com sucesso!"});
    QVERIFY(FDialogs.Errors.isEmpty());
    QCOMPARE(ReadFile(Files() + "a.bin"), TestBytes(70000, 1));
    QCOMPARE(ReadFile(Files() + "b-renomeado.bin"), TestBytes(50000, 2));
    QVERIFY(!Exists(Files() + "a.bin.part") && !Exists(Files() + "b-renomeado.bin.part"));
    QVERIFY(!Exists(Files() + "b.bin"));
    QCOMPARE(ReadFile("ARQUIVOS.XML"), listFile);

    // Per file: connected, then the size with nothing on disk yet, then closed.
    QList<QList<qint64>> events;
    for (const QList<QVariant>& event : status)
      events << QList<qint64>{event[0].toLongLong(), event[1].toLongLong(), event[2].toLongLong()};
    QCOMPARE(events, (QList<QList<qint64>>{{HR_Connect, 0, 0},
                                            {HR_ReadCount, 70000, 0},
                                            {HR_SocketClose, 70000, 70000},
                                            {HR_Connect, 0, 0},
                                            {HR_ReadCount, 50000, 0},
                                            {HR_SocketClose, 50000, 50000}}));
    // The last transfer's figures stay; the grid's current row followed the download.
    QCOMPARE(w.Bar->maximum(), 50000);
    QCOMPARE(w.Bar->value(), 50000);
    QVERIFY2(QRegularExpression("^49 / 49 KB  -  \\d+[.,]\\d\\d KB/s  -  00:00:00$")
                 .match(w.Info->text())
                 .hasMatch(),
             qPrintable(w.Info->text()));
    QCOMPARE(w.Grid->currentIndex().row(), 1);
    QVERIFY(w.Download->isEnabled());
    QVERIFY(!w.Pause->isEnabled());
    QVERIFY(!w.Stop->isEnabled());
    QVERIFY(w.Window->isVisible());
  }

  void EachRowShowsItsStatusInTheGridAndTheLog() {
    std::string closed;
    {
      TTestHttpServer gone;
      closed = gone.Url("/files/c.bin");
    }
    TTempFolder outside;
    TWindow w = NewWindow({{"a.bin", FServer->Url("/files/a.bin"), Files() + "novos/sub"},  // made
                           Row("gone.bin", "/files/gone.bin"),                                // 404
                           {"c.bin", closed, Files()},                                        // no server
                           {"d.bin", FServer->Url("/files/b.bin"), outside.Path() + "none"},  // outside
                           Row("b.bin", "/files/b.bin")});
    w.ShowAndLoad(5);
    auto* log = Control<QPlainTextEdit>(w.Window.get(), "MemoDownloadLog");
    QVERIFY(w.DownloadAndWait());

    // Every row was tried, the missing folder inside the list's folder made.
    QCOMPARE(ReadFile(Files() + "novos/sub/a.bin"), TestBytes(70000, 1));
    QCOMPARE(ReadFile(Files() + "b.bin"), TestBytes(50000, 2));
    QVERIFY(!Exists(outside.Path() + "none"));
    const QString closing = QString::fromUtf8(
        "Download concluído com falhas: 3 arquivo(s) não baixado(s): gone.bin, c.bin, d.bin.");
    QCOMPARE(FDialogs.Messages, QStringList{closing});
    QVERIFY(FDialogs.Errors.isEmpty());

    // Each row says how it went, beside its name; the whole reason is its tooltip.
    const QString server = QString::fromStdString(closed).section('/', 2, 2);
    const QString outsideFolder = QString::fromStdString(outside.Path() + "none");
    const QStringList statuses = {
        "Baixado",
        QString::fromUtf8("Não baixado: O servidor respondeu HTTP 404"),
        QString::fromUtf8("Não baixado: Nenhum servidor atendeu em ") + server,
        QString::fromUtf8("Não baixado: A pasta %1 de d.bin não existe, e o programa só cria "
                          "pastas dentro da pasta da lista de downloads (%2)")
            .arg(outsideFolder, QDir::currentPath()),
        "Baixado"};
    QAbstractItemModel* grid = w.Grid->model();
    for (int row = 0; row < 5; ++row) {
      QCOMPARE(grid->data(grid->index(row, 1)).toString(), statuses[row]);
      QCOMPARE(grid->data(grid->index(row, 1), Qt::ToolTipRole).toString(), statuses[row]);
    }
    // A failure stands out from the rows that arrived.
    QVERIFY(grid->data(grid->index(1, 1), Qt::ForegroundRole).isValid());
    QVERIFY(!grid->data(grid->index(0, 1), Qt::ForegroundRole).isValid());

    // The log has a line for each row's start and end, then the closing line.
    const QStringList lines = PaneLines(log);
    QCOMPARE(lines.size(), 11);
    QCOMPARE(lines[0], "Baixando: " + QString::fromStdString(FServer->Url("/files/a.bin")));
    QCOMPARE(lines[1], QString::fromStdString("Arquivo baixado: " + Files() + "novos/sub/a.bin"));
    QCOMPARE(lines[3], QString::fromUtf8("Arquivo não baixado: %1gone.bin (O servidor respondeu HTTP 404)")
                           .arg(QString::fromStdString(Files())));
    QVERIFY2(lines[7].contains(QString::fromUtf8("(A pasta %1 de d.bin não existe").arg(outsideFolder)),
             qPrintable(lines[7]));
    QCOMPARE(lines.last(), closing);

    // A name edited in the grid loses the status of the file under its old name.
    QVERIFY(grid->setData(grid->index(1, 0), "gone2.bin"));
    QCOMPARE(grid->data(grid->index(1, 1)).toString(), QString());
    QCOMPARE(grid->data(grid->index(2, 1)).toString(), statuses[2]);
  }

  void GridRowsAreAddedAndDeletedInMemoryOnly() {
    TWindow w = NewWindow({Row("a.bin", "/files/a.bin"), Row("b.bin", "/files/b.bin")});
    w.ShowAndLoad(2);
    const std::string listFile = ReadFile("ARQUIVOS.XML");
    w.Grid->setFocus();
    w.Grid->setCurrentIndex(w.Grid->model()->index(0, 0));
    QTest::keyClick(w.Grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(w.Grid->model()->rowCount(), 1);
    QCOMPARE(w.Grid->model()->data(w.Grid->model()->index(0, 0)).toString(), QString("b.bin"));
    QTest::keyClick(w.Grid, Qt::Key_Insert);
    QCOMPARE(w.Grid->model()->rowCount(), 2);
    QCOMPARE(w.Grid->model()->data(w.Grid->model()->index(0, 0)).toString(), QString());
    QCOMPARE(ReadFile("ARQUIVOS.XML"), listFile);

    // The new row names neither a file nor an address: it fails alone, and the row after it
    // is still downloaded.
    QVERIFY(w.DownloadAndWait());
    QVERIFY(FDialogs.Errors.isEmpty());
    QCOMPARE(FDialogs.Messages, QStringList{OneFailed("linha 1 da lista")});
    QVERIFY(Exists(Files() + "b.bin"));
  }

  void PauseKeepsThePartialFileAndDownloadResumesIt() {
    TWindow w = NewWindow({Row("big.bin", "/files/big.bin?hold=100000")});
    w.ShowAndLoad(1);
    w.CloseAfter->setChecked(true);  // a paused transfer does not close the window
    QVERIFY(w.StartHeld(*FServer));
    QVERIFY(!w.Download->isEnabled());
    QVERIFY(w.Stop->isEnabled());
    QSignalSpy finished(w.Tab, &TDownloadTab::DownloadFinished);
    QTest::mouseClick(w.Pause, Qt::LeftButton);
    QVERIFY(finished.wait(kRunTimeoutMs));
    QCOMPARE(FDialogs.Messages, QStringList{OneFailed("big.bin")});
    QCOMPARE(w.Info->text(), QString("Download Pausado..."));
    QCOMPARE(ReadFile(Files() + "big.bin.part"), TestBytes(300000, 3).substr(0, kHeldBytes));
    QVERIFY(!Exists(Files() + "big.bin"));
    QVERIFY(w.Window->isVisible());
    QVERIFY(w.Download->isEnabled());
    QVERIFY(!w.Pause->isEnabled());

    // The second Download asks for the rest; its figures start at the bytes on disk.
    FServer->ReleaseHold();
    QSignalSpy status(w.Runner, &TDownloadRunner::HookStatus);
    QSignalSpy bar(w.Bar, &QProgressBar::valueChanged);
    QStringList labels;
    connect(w.Runner, &TDownloadRunner::HookMonitor, this, [&] { labels << w.Info->text(); });
    w.CloseAfter->setChecked(false);
    QVERIFY(w.DownloadAndWait());
    QCOMPARE(FDialogs.Messages.last(), QString("Download concluído com sucesso!"));
    QCOMPARE(ReadFile(Files() + "big.bin"), TestBytes(300000, 3));
    QVERIFY(!Exists(Files() + "big.bin.part"));
    QCOMPARE(FServer->Requests().back().Range, std::string("bytes=100000-"));
    QCOMPARE(status[1][0].toInt(), int(HR_ReadCount));
    QCOMPARE(status[1][1].toLongLong(), qint64(300000));
    QCOMPARE(status[1][2].toLongLong(), qint64(kHeldBytes));
    QCOMPARE(bar[0][0].toInt(), 0);  // the reset at the connection
    QCOMPARE(bar[1][0].toInt(), kHeldBytes);
    for (const QList<QVariant>& value : bar.mid(1)) QVERIFY(value[0].toInt() >= kHeldBytes);
    QVERIFY(!labels.isEmpty());
    const int firstKb = labels.first().section(' ', 0, 0).toInt();
    QVERIFY2(firstKb >= 98 && firstKb <= 293, qPrintable(labels.first()));  // 100000 B: 98 KB
    QVERIFY(labels.first().contains(" / 293 KB  -  "));
  }

  void StopDeletesThePartialFile() {
    TWindow w = NewWindow({Row("big.bin", "/files/big.bin?hold=100000")});
    w.ShowAndLoad(1);
    QVERIFY(w.StartHeld(*FServer));
    QVERIFY(Exists(Files() + "big.bin.part"));
    QSignalSpy finished(w.Tab, &TDownloadTab::DownloadFinished);
    QTest::mouseClick(w.Stop, Qt::LeftButton);
    QVERIFY(finished.wait(kRunTimeoutMs));
    QCOMPARE(FDialogs.Messages, QStringList{OneFailed("big.bin")});
    QCOMPARE(w.Info->text(), QString("Download Encerrado..."));
    QCOMPARE(w.Bar->value(), 0);
    QVERIFY(!Exists(Files() + "big.bin.part"));
    QVERIFY(!Exists(Files() + "big.bin"));
  }

  void ClosingDuringATransferKeepsItsPartialFile() {
    TWindow w = NewWindow({Row("big.bin", "/files/big.bin?hold=100000"),
                           Row("a.bin", "/files/a.bin")});
    w.ShowAndLoad(2);
    QVERIFY(w.StartHeld(*FServer));
    QVERIFY(!w.Window->close());  // the transfer ends first
    QTRY_VERIFY_WITH_TIMEOUT(!w.Window->isVisible(), kRunTimeoutMs);
    QVERIFY(!w.Tab->IsDownloading());
    QVERIFY(FDialogs.Messages.isEmpty());
    QVERIFY(FDialogs.Errors.isEmpty());
    QCOMPARE(ReadFile(Files() + "big.bin.part"), TestBytes(300000, 3).substr(0, kHeldBytes));
    QVERIFY(!Exists(Files() + "a.bin"));  // no further row started
  }

  void CloseAfterDownloadClosesOnceTheCommandHasEnded() {
    TWindow w = NewWindow({Row("gone.bin", "/files/gone.bin"), Row("a.bin", "/files/a.bin")});
    w.ShowAndLoad(2);
    w.CloseAfter->setChecked(true);
    QVERIFY(w.DownloadAndWait());
    // A failed transfer closes too, but only after the last row and the closing message.
    QCOMPARE(FDialogs.Messages, QStringList{OneFailed("gone.bin")});
    QVERIFY(Exists(Files() + "a.bin"));
    QTRY_VERIFY(!w.Window->isVisible());
  }

  void AMissingListLeavesTheGridEmptyAndDownloadFails() {
    TWindow w(FConnections, FDialogs, *FFolder);
    auto* line = Control<QLabel>(w.Window.get(), "lListStatus");
    w.ShowAndLoad(0);
    // A line in the tab, no box at start.
    QTRY_VERIFY(line->isVisibleTo(w.Tab));
    QString folder = QString::fromStdString(FFolder->Path());
    folder.chop(1);
    QCOMPARE(line->text(), QString::fromUtf8("Nenhuma lista de downloads: o arquivo ARQUIVOS.XML "
                                             "não está na pasta em que o programa foi iniciado "
                                             "(%1).")
                               .arg(folder));
    QVERIFY(FDialogs.Errors.isEmpty());
    // "Download" says it again, in the same words.
    QTest::mouseClick(w.Download, Qt::LeftButton);
    QCOMPARE(FDialogs.Errors, QStringList{line->text()});
    QVERIFY(FDialogs.Messages.isEmpty());
    QVERIFY(w.Download->isEnabled());

    // A list that is there but cannot be read says so, with the reader's reason.
    std::ofstream(FFolder->Path() + "ARQUIVOS.XML") << "isto nao e XML";
    w.Tab->LoadDownloadList();
    QVERIFY2(line->text().startsWith(QString::fromUtf8("A lista de downloads ") + folder +
                                     "/ARQUIVOS.XML não pôde ser lida: "),
             qPrintable(line->text()));
    QCOMPARE(FDialogs.Errors.size(), 1);

    // Once it is there, the line goes.
    WriteDownloadList(FFolder->Path() + "ARQUIVOS.XML", {{"a.bin", "http://127.0.0.1:1/a", ""}});
    w.Tab->LoadDownloadList();
    QVERIFY(!line->isVisibleTo(w.Tab));
    QCOMPARE(w.Grid->model()->rowCount(), 1);
  }
};

QTEST_MAIN(DownloadTab)
#include "DownloadTabTest.moc"
