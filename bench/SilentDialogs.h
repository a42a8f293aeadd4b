#pragma once

#include <QString>
#include <cstdio>
#include <cstdlib>

#include "TDialogs.h"

// The window's boxes in a benchmark, which shows none: the last message is kept, an error is
// printed (and ends the benchmark when it would make the figures meaningless), every question
// is answered no.
class TSilentDialogs : public TDialogs {
 public:
  explicit TSilentDialogs(bool AErrorsEndTheRun = false) : FErrorsEndTheRun(AErrorsEndTheRun) {}

  void ShowMessage(const QString& AText) override { Last = AText; }
  void ShowError(const QString& AMessage) override {
    std::fprintf(stderr, "error: %s\n", qPrintable(AMessage));
    if (FErrorsEndTheRun) std::exit(1);
  }
  void ShowProblem(const QString& ATitle, const QString& AText, const QString& ADetail) override {
    ShowError(ATitle + ": " + AText + "\n" + ADetail);
  }
  bool ShowProblemOffering(const QString& ATitle, const QString& AText, const QString& ADetail,
                           const QString&) override {
    ShowProblem(ATitle, AText, ADetail);
    return false;
  }
  bool AskYesNo(const QString&) override { return false; }
  bool AskLogin(const QString&, const QString&, QString&, QString&) override { return false; }
  QString AskOpenFileName(const QString&, const QString&, const QString&) override { return {}; }
  QString AskSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
  QString AskFolderName(const QString&, const QString&) override { return {}; }
  bool OpenFile(const QString&) override { return false; }
  void EndSession() override {}

  QString Last;

 private:
  bool FErrorsEndTheRun;
};
