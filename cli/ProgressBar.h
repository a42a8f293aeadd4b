#pragma once

#include <cstdio>

// A one-line progress bar on a terminal, redrawn in place; log lines clear it first.
class TProgressBar {
 public:
  explicit TProgressBar(std::FILE* AStream) : FStream(AStream) {}
  void Show(int AValue, int AMaxValue);
  void Clear();

 private:
  std::FILE* FStream;
  bool FVisible = false;
};
