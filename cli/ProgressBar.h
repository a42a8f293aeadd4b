#pragma once

#include <cstdio>

#include <string>

// A one-line progress bar on a terminal, redrawn in place; log lines clear it first. The
// label, when given, says what the count is of ("Aplicando DDL"); without a count (AMaxValue
// 0) the line is the label alone ("Fazendo backup 3,2 MB").
class TProgressBar {
 public:
  explicit TProgressBar(std::FILE* AStream) : FStream(AStream) {}
  void Show(int AValue, int AMaxValue, const std::string& ALabel = "");
  void Clear();

 private:
  std::FILE* FStream;
  bool FVisible = false;
};
