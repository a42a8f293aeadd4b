#pragma once

#include <cstdint>
#include <string>

#include "platform/Platform.h"

// The figures of the monitor event for one moment of a transfer.
struct TMonitorFigures {
  double AverageSpeed = 0;  // KB/s
  uint32_t Hour = 0;        // of the elapsed time
  uint32_t Min = 0;         // of the elapsed time
  uint32_t Sec = 0;         // estimated seconds left; the elapsed seconds until a speed is known
};

// ABytesDownloaded counts what is on disk; ABytesThisTransfer only what arrived since the data
// began to arrive ASeconds ago. The speed is taken over the latter, so a resumed transfer does
// not show the bytes of an earlier one as if they had just arrived. ABytesToDownload 0 means
// the size is unknown: nothing is left to estimate.
TMonitorFigures ComputeMonitorFigures(int64_t ABytesToDownload, int64_t ABytesDownloaded,
                                      int64_t ABytesThisTransfer, double ASeconds);

// The monitor label: "1.500 / 3.000 KB  -  100,50 KB/s  -  00:00:15" under Brazilian
// settings. Kilobytes round to whole numbers grouped by thousands, the speed has two decimals,
// ASec is shown as hours, minutes and seconds.
std::string FormatMonitorText(int64_t ABytesToDownload, int64_t ABytesDownloaded,
                              double AAverageSpeed, uint32_t ASec,
                              const platform::TNumberFormat& AFormat);
