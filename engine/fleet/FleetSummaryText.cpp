/*
 * Formats a fleet outcome as plain text: a column-aligned table with one line per target, followed
 * by a totals line with the counts per status and the elapsed time as H:MM:SS.
 */
#include <algorithm>
#include <cmath>

#include "FleetReport.h"
#include "text/TextRules.h"
#include "text/Utf8.h"

namespace {

// Characters, not bytes, so that names with accents line up.
size_t Width(const std::string& AText) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "São", at 4 bytes, has
  // a width of 3.
  return static_cast<size_t>(std::count_if(AText.begin(), AText.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string Pad(const std::string& AText, size_t AWidth) {
  size_t width = Width(AText);
  // Text that is already as wide as the column or wider is returned whole, not cut.
  return width >= AWidth ? AText : AText + std::string(AWidth - width, ' ');
}

std::string MessageOf(const TTargetOutcome& ATarget) {
  if (ATarget.Status == TTargetStatus::NotStarted) return "nao iniciado";
  std::string message = OneLine(ToDisplayText(ATarget.ClosingMessage));
  if (ATarget.Status == TTargetStatus::Failures && !ATarget.FirstError.empty())
    message += " Primeira: " + OneLine(ToDisplayText(ATarget.FirstError));
  return ATarget.EarlierRun ? message + " (execucao anterior)" : message;
}

}  // namespace

std::string FormatElapsed(double ASeconds) {
  // Negative times are clamped to zero and the result is rounded: 3725.6 gives 3726, which prints
  // as "1:02:06". Hours have no upper limit.
  long total = std::lround(std::max(0.0, ASeconds));
  return Format("%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
}

std::string SummaryTotals(const TFleetOutcome& AOutcome) {
  const auto counts = StatusCounts(AOutcome);
  int earlier = 0;
  for (const auto& target : AOutcome.Targets)
    if (target.EarlierRun) ++earlier;
  // The counts indices follow the enum's order, from success through not-started.
  std::string line = Format(
      "Total: %d banco(s) em %s: %d com sucesso, %d com avisos, %d com falhas, %d com erro, %d "
      "cancelado(s), "
      "%d nao iniciado(s)",
      static_cast<int>(AOutcome.Targets.size()), FormatElapsed(AOutcome.Seconds).c_str(), counts[0],
      counts[1], counts[2], counts[3], counts[4], counts[5]);
  if (earlier > 0) line += Format("; %d concluido(s) numa execucao anterior", earlier);
  return line + ".";
}

std::string SummaryTable(const TFleetOutcome& AOutcome) {
  // The column starts at 4 characters so the "NAME" header fits.
  size_t nameWidth = 4;
  for (const auto& target : AOutcome.Targets) nameWidth = std::max(nameWidth, Width(target.Name));
  std::string text =
      Pad("NAME", nameWidth) + "  STATUS       FAILURES  WARNINGS   SECONDS  MESSAGE\n";
  for (const auto& target : AOutcome.Targets) {
    // The status column is 11 characters wide, exactly the length of "not-started", the longest
    // status word.
    text += Pad(target.Name, nameWidth) + "  " + Pad(StatusCode(target.Status), 11) +
            Format("  %8d  %8d  %8.1f  ", target.Failures, target.Warnings, target.Seconds) +
            MessageOf(target) + "\n";
  }
  return text + SummaryTotals(AOutcome) + "\n";
}
