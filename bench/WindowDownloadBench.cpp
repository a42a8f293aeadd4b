// One large file through the window's download tab (offscreen): wall time from the click on
// "Download" to the closing message, CPU time of the window's thread, and how many monitor
// events the downloader raised against how many the tab drew; beside TDownloader alone on the
// same file with the same 65536-byte buffer, each three times in turn.
// Usage: QT_QPA_PLATFORM=offscreen bench_window_download [MEGABYTES]   (default 500)

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "BenchSupport.h"
#include "FileServer.h"
#include "SilentDialogs.h"
#include "TDownloadRunner.h"
#include "TDownloadTab.h"
#include "TFPrincipal.h"
#include "TDownloader.h"
#include "service/TDataMdIbx.h"

namespace {

// One measured run. Bare fills Wall, WindowCpu and Raised; Window fills Wall, WindowCpu and Drawn.
// The field a function does not fill stays 0, so Drawn of a bare run and Raised of a window run
// print nothing meaningful.
struct TRun {
  double Wall = 0;
  double WindowCpu = 0;  // the window's thread only
  long Raised = 0;       // monitor events of the downloader alone
  long Drawn = 0;        // monitor events the tab handled
};

// Runs TDownloader on the calling thread with the same 65536-byte buffer the window is given, and
// counts every monitor callback in run.Raised. The lambda captures run by reference, so it must
// not outlive this call. Any result other than Completed ends the whole benchmark with status 1.
// The file is removed so that the next round writes it afresh.
TRun Bare(const std::string& url, const std::string& folder) {
  TDownloader download;
  TRun run;
  download.SetProtocolo(TProtocolo::protHTTP);
  download.SetDownloadDest(folder);
  download.SetDownloadNomeArq("bare.bin");
  download.SetDownloadUrl(url);
  download.SetSizeRecvBuffer(65536);
  download.SetOnHookMonitor([&](TDownloader&, int64_t, int64_t, double, uint32_t, uint32_t,
                                uint32_t) { ++run.Raised; });
  auto start = std::chrono::steady_clock::now();
  double cpu = bench::ThreadCpuSeconds();
  if (download.StartDownload().Result != TDownloadResult::Completed) std::exit(1);
  run.Wall = bench::SecondsSince(start);
  run.WindowCpu = bench::ThreadCpuSeconds() - cpu;
  std::filesystem::remove(folder + "bare.bin");
  return run;
}

// Both spies are attached before the click, so no HookMonitor or DownloadFinished signal can be
// missed. Drawn counts the runner's HookMonitor signals. The wait is at most 600000 ms, ten
// minutes, and the benchmark exits with 1 if it runs out. window.bin is the name the dataset row
// written in main gives the download.
TRun Window(TFPrincipal& AWindow, const std::string& AFolder) {
  auto* runner = AWindow.findChild<TDownloadRunner*>();
  auto* tab = AWindow.findChild<TDownloadTab*>("TabSheet1");
  TRun run;
  QSignalSpy drawn(runner, &TDownloadRunner::HookMonitor);
  QSignalSpy finished(tab, &TDownloadTab::DownloadFinished);
  auto start = std::chrono::steady_clock::now();
  double cpu = bench::ThreadCpuSeconds();
  AWindow.findChild<QPushButton*>("bDownload")->click();
  if (!finished.wait(600000)) std::exit(1);
  run.Wall = bench::SecondsSince(start);
  run.WindowCpu = bench::ThreadCpuSeconds() - cpu;
  run.Drawn = drawn.count();
  std::filesystem::remove(AFolder + "window.bin");
  return run;
}

// Sorts a copy of the runs by wall time and returns the middle one; with three runs that is index
// 1. The whole run is taken, so its CPU time and event count are that run's own, not separate
// medians.
TRun Median(std::vector<TRun> ARuns) {
  std::sort(ARuns.begin(), ARuns.end(),
            [](const TRun& a, const TRun& b) { return a.Wall < b.Wall; });
  return ARuns[ARuns.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const size_t megabytes = argc > 1 ? std::stoul(argv[1]) : 500;
  bench::TScratch scratch;
  const std::string folder = scratch.File("");
  bench::MakeRandomFile(folder + "big.bin", megabytes);
  bench::TFileServer server(folder);
  const std::string url = server.Url("big.bin");

  // A one-row dataset naming window.bin, the local server's URL and the scratch folder. The window
  // is built only after the current directory points at this folder.
  std::ofstream(folder + "ARQUIVOS.XML")
      << "<?xml version=\"1.0\" standalone=\"yes\"?>\n<DATAPACKET Version=\"2.0\"><METADATA>"
         "<FIELDS><FIELD attrname=\"NomeArquivo\" fieldtype=\"string\" WIDTH=\"300\"/>"
         "<FIELD attrname=\"URL\" fieldtype=\"string\" WIDTH=\"800\"/>"
         "<FIELD attrname=\"Pasta\" fieldtype=\"string\" WIDTH=\"500\"/></FIELDS><PARAMS/>"
         "</METADATA><ROWDATA><ROW NomeArquivo=\"window.bin\" URL=\""
      << url << "\" Pasta=\"" << folder << "\"/></ROWDATA></DATAPACKET>\n";
  QDir::setCurrent(QString::fromStdString(folder));
  TSilentDialogs dialogs(true);
  TDataMdIbx connections;
  TFPrincipal window(connections, dialogs, TShellPaths{folder + "none.ini", folder});
  window.show();
  auto* grid = window.findChild<QTableView*>("DBGrid1");
  // Waits up to 10 s for the grid to show the single row before any click; otherwise the benchmark
  // exits with 1.
  if (!QTest::qWaitFor([grid] { return grid->model()->rowCount() == 1; }, 10000)) return 1;
  auto* sizes = window.findChild<QComboBox*>("cbxBufferSize");
  // Emits activated with the index of "65536", as a user's choice in the combo box would, so the
  // window uses the same buffer as Bare.
  emit sizes->activated(sizes->findText("65536"));

  std::vector<TRun> bare, shown;
  // Bare and window rounds alternate, so that slow drift in disk or cache state touches both
  // series alike.
  for (int round = 0; round < 3; ++round) {
    bare.push_back(Bare(url, folder));
    shown.push_back(Window(window, folder));
  }
  const TRun b = Median(bare), w = Median(shown);
  std::printf("file %zu MB from 127.0.0.1, buffer 65536, median of 3\n", megabytes);
  // Throughput is megabytes divided by median wall time; for example, 500 MB in 2.5 s prints 200
  // MB/s.
  std::printf("  %-22s wall %6.2f s (%5.0f MB/s)  monitor events %ld\n", "TDownloader alone",
              b.Wall, megabytes / b.Wall, b.Raised);
  std::printf(
      "  %-22s wall %6.2f s (%5.0f MB/s)  window thread cpu %5.2f s  monitor events drawn %ld"
      "  wall x%.2f\n",
      "window, download tab", w.Wall, megabytes / w.Wall, w.WindowCpu, w.Drawn, w.Wall / b.Wall);
  // The last message the silent dialogs took in, which is the window's closing message of its
  // final round.
  std::printf("  closing message: %s\n", qPrintable(dialogs.Last));
  return 0;
}
