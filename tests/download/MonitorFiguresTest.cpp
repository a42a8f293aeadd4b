#include <gtest/gtest.h>

#include "MonitorFigures.h"

namespace {

const platform::TNumberFormat kBrazil{",", "."};
const platform::TNumberFormat kPlainC{".", ""};

TEST(MonitorText, FollowsTheRegionalSeparators) {
  struct TCase {
    int64_t ToDownload, Downloaded;
    double Speed;
    uint32_t Sec;
    platform::TNumberFormat Format;
    const char* Text;
  };
  const TCase cases[] = {
      {3000 * 1024, 1500 * 1024, 100.5, 15, kBrazil, "1.500 / 3.000 KB  -  100,50 KB/s  -  00:00:15"},
      {3000 * 1024, 1500 * 1024, 100.5, 15, kPlainC, "1500 / 3000 KB  -  100.50 KB/s  -  00:00:15"},
      {1234567LL * 1024, 0, 0, 3725, kBrazil, "0 / 1.234.567 KB  -  0,00 KB/s  -  01:02:05"},
      {5LL * 1024 * 1024 * 1024, 1535, 1, 65535, kBrazil, "1 / 5.242.880 KB  -  1,00 KB/s  -  18:12:15"},
      {999 * 1024, 1536, 0.126, 0, kBrazil, "2 / 999 KB  -  0,13 KB/s  -  00:00:00"},
      {0, 100000LL * 3600 * 1024, 1, 400000, kBrazil, "360.000.000 / 0 KB  -  1,00 KB/s  -  111:06:40"},
  };
  for (const auto& item : cases)
    EXPECT_EQ(FormatMonitorText(item.ToDownload, item.Downloaded, item.Speed, item.Sec, item.Format), item.Text);
}

TEST(MonitorFigures, SpeedCountsOnlyTheBytesOfThisTransfer) {
  // A resume with 1100 KB on disk, 100 KB of them arrived in the last second.
  TMonitorFigures resumed = ComputeMonitorFigures(2000 * 1024, 1100 * 1024, 100 * 1024, 1.0);
  EXPECT_DOUBLE_EQ(resumed.AverageSpeed, 100);
  EXPECT_EQ(resumed.Sec, 9u);

  // No speed yet: Sec is the elapsed time; Hour and Min are always the elapsed time.
  TMonitorFigures first = ComputeMonitorFigures(2000 * 1024, 1100 * 1024, 0, 3725.5);
  EXPECT_EQ(first.AverageSpeed, 0);
  EXPECT_EQ(first.Sec, 3725u);
  EXPECT_EQ(first.Hour, 1u);
  EXPECT_EQ(first.Min, 2u);
  EXPECT_EQ(ComputeMonitorFigures(2000, 10, 10, 0).Sec, 0u);

  // Unknown size: nothing left to estimate.
  EXPECT_EQ(ComputeMonitorFigures(0, 5000, 5000, 2).Sec, 0u);
}

}  // namespace
