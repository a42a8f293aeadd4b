#pragma once

#include <QWidget>

#include "TDialogs.h"

// The dialogs as the operator sees them: Qt message boxes and file dialogs over a parent
// window, the "Database Login" dialog, and the desktop's programs for files.
class TQtDialogs : public TDialogs {
 public:
  // The boxes are centred over the parent; none is fine too.
  void SetParent(QWidget* AParent) { FParent = AParent; }

  void ShowMessage(const QString& AText) override;
  void ShowError(const QString& AMessage) override;
  void ShowProblem(const QString& ATitle, const QString& AText, const QString& ADetail) override;
  bool AskYesNo(const QString& AQuestion) override;
  bool AskLogin(const QString& ADatabaseName, const QString& AReason, QString& AUser,
                QString& APassword) override;
  QString AskOpenFileName(const QString& ACaption, const QString& AStart,
                          const QString& AFilter) override;
  QString AskSaveFileName(const QString& ACaption, const QString& AStart,
                          const QString& AFilter) override;
  bool OpenFile(const QString& AFileName) override;

 private:
  QWidget* FParent = nullptr;
};
