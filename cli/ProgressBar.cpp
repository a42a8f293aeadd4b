/*
 * Draws TProgressBar's single line in place with a carriage return and ESC[K, and erases the line
 * only when something was drawn.
 */
#include "ProgressBar.h"

#include <string>

void TProgressBar::Show(int AValue, int AMaxValue, const std::string& ALabel) {
  if (AMaxValue <= 0) {
    // With no count and no label nothing is drawn, and the visible flag stays as it was.
    if (ALabel.empty()) return;
    std::fprintf(FStream, "\r%s\x1b[K", ALabel.c_str());
    std::fflush(FStream);
    FVisible = true;
    return;
  }
  const int width = 40;
  // Example: 5 of 12 fills 5*40/12 = 16 cells; counts above the maximum or below zero are clamped
  // to 40 or 0.
  int filled = AMaxValue > 0 ? AValue * width / AMaxValue : 0;
  if (filled > width) filled = width;
  if (filled < 0) filled = 0;
  std::string bar(static_cast<size_t>(filled), '#');
  bar.append(static_cast<size_t>(width - filled), ' ');
  std::fprintf(FStream, "\r[%s] %d/%d%s%s\x1b[K", bar.c_str(), AValue, AMaxValue,
               ALabel.empty() ? "" : " ", ALabel.c_str());
  std::fflush(FStream);
  FVisible = true;
}

void TProgressBar::Clear() {
  if (!FVisible) return;
  std::fprintf(FStream, "\r\x1b[K");
  FVisible = false;
}
