// The window while it compares a large master (offscreen): "Visualizar Script" over a
// generated master of N tables (as bench_build_script makes it) against an empty target,
// embedded. It measures the longest time the window's thread went without handling a timer
// of 20 ms (what an operator sees as a frozen window), how long the run took, and, in a
// second run, how long "Cancelar" pressed at a given moment of the comparison took to end it.
// Usage: QT_QPA_PLATFORM=offscreen bench_window_compare [N] [CANCEL_AFTER_MS]
//        (default 1200 tables, cancel 300 ms after the click)

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <fstream>

#include "BenchSupport.h"
#include "SilentDialogs.h"
#include "TDatabaseTab.h"
#include "TFPrincipal.h"
#include "service/TDataMdIbx.h"

namespace {

// The longest gap between two ticks of a 20 ms timer on the window's thread.
class TStallMeter : public QObject {
 public:
  TStallMeter() {
    FTimer.setInterval(20);
    connect(&FTimer, &QTimer::timeout, this, [this] {
      FLongest = std::max(FLongest, FSince.restart());
    });
  }
  void Start() {
    FLongest = 0;
    FSince.start();
    FTimer.start();
  }
  qint64 Stop() {
    FTimer.stop();
    return std::max(FLongest, FSince.elapsed());
  }

 private:
  QTimer FTimer;
  QElapsedTimer FSince;
  qint64 FLongest = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const int n = argc > 1 ? std::atoi(argv[1]) : 1200;
  const int cancelAfter = argc > 2 ? std::atoi(argv[2]) : 300;
  bench::TScratch scratch;
  const std::string master = scratch.File("master.fdb"), target = scratch.File("target.fdb");
  bench::CreateDatabase(master, bench::GeneratedSchema(n));
  bench::CreateDatabase(target, "");
  const std::string ini = scratch.File("QarnAtualizador.Ini");
  std::ofstream(ini) << "[Databases]\r\nMasterDB=" << master << "\r\nTargetDB=" << target << "\r\n";

  TDataMdIbx connections;
  TSilentDialogs dialogs;
  TFPrincipal window(connections, dialogs, TShellPaths{ini, scratch.File("")});
  window.show();
  auto* tab = window.findChild<TDatabaseTab*>("TabSheet2");
  auto* preview = window.findChild<QPushButton*>("bPreviewScript");
  auto* cancel = window.findChild<QPushButton*>("bCancel");
  TStallMeter meter;

  std::printf("master of %d tables, empty target, embedded\n", n);
  for (int run = 0; run < 2; ++run) {
    QSignalSpy finished(tab, &TDatabaseTab::UpdateFinished);
    QElapsedTimer wall;
    meter.Start();
    wall.start();
    QTest::mouseClick(preview, Qt::LeftButton);
    if (!finished.wait(600000)) return 1;
    std::printf("preview: %.2f s, longest stall of the window %lld ms\n", wall.elapsed() / 1000.0,
                meter.Stop());
  }
  for (int run = 0; run < 3; ++run) {
    QSignalSpy finished(tab, &TDatabaseTab::UpdateFinished);
    QElapsedTimer wall;
    meter.Start();
    wall.start();
    QTest::mouseClick(preview, Qt::LeftButton);
    QTest::qWait(cancelAfter);
    QElapsedTimer sinceCancel;
    sinceCancel.start();
    QTest::mouseClick(cancel, Qt::LeftButton);
    const qint64 clicked = sinceCancel.elapsed();
    // A small master's run may have ended before the click: the spy holds it already.
    if (finished.isEmpty() && !finished.wait(600000)) return 1;
    std::printf("cancel %d ms after the click: the click took %lld ms, the run ended %lld ms "
                "after it (%.2f s in all), longest stall %lld ms\n",
                cancelAfter, clicked, sinceCancel.elapsed(), wall.elapsed() / 1000.0, meter.Stop());
  }
  return 0;
}
