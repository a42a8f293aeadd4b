#include "MonitorFigures.h"

#include <cmath>
#include <cstdint>

#include "text/TextRules.h"

namespace {

// "###,###,##0": a whole number, thousands grouped with the regional separator.
std::string FormatWhole(double AValue, const platform::TNumberFormat& AFormat) {
  std::string digits = std::to_string(std::llround(AValue));
  std::string out;
  size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  out = digits.substr(0, lead);
  for (size_t i = lead; i < digits.size(); i += 3) out += AFormat.ThousandSeparator + digits.substr(i, 3);
  return out;
}

// "0.00": two decimals with the regional decimal separator.
std::string FormatTwoDecimals(double AValue, const platform::TNumberFormat& AFormat) {
  std::string text = Format("%.2f", AValue);
  return ReplaceAll(text, ".", AFormat.DecimalSeparator);
}

}  // namespace

TMonitorFigures ComputeMonitorFigures(int64_t ABytesToDownload, int64_t ABytesDownloaded,
                                      int64_t ABytesThisTransfer, double ASeconds) {
  TMonitorFigures figures;
  const auto elapsed = static_cast<uint32_t>(ASeconds > 0 ? ASeconds : 0);
  figures.Hour = elapsed / 3600;
  figures.Min = elapsed / 60 % 60;
  if (ASeconds > 0) figures.AverageSpeed = ABytesThisTransfer / 1024.0 / ASeconds;
  if (figures.AverageSpeed > 0) {
    int64_t left = ABytesToDownload > ABytesDownloaded ? ABytesToDownload - ABytesDownloaded : 0;
    double estimate = left / 1024.0 / figures.AverageSpeed;
    figures.Sec = estimate < UINT32_MAX ? static_cast<uint32_t>(estimate) : UINT32_MAX;
  } else {
    figures.Sec = elapsed;
  }
  return figures;
}

std::string FormatMonitorText(int64_t ABytesToDownload, int64_t ABytesDownloaded,
                              double AAverageSpeed, uint32_t ASec,
                              const platform::TNumberFormat& AFormat) {
  return FormatWhole(ABytesDownloaded / 1024.0, AFormat) + " / " +
         FormatWhole(ABytesToDownload / 1024.0, AFormat) + " KB  -  " +
         FormatTwoDecimals(AAverageSpeed, AFormat) + " KB/s  -  " +
         Format("%.2u:%.2u:%.2u", ASec / 3600, ASec / 60 % 60, ASec % 60);
}
