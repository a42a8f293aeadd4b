#pragma once

#include <QWidget>

#include "TDialogs.h"

// The dialogs as the operator sees them: Qt message boxes over a parent window and the
// "Database Login" dialog.
class TQtDialogs : public TDialogs {
 public:
  // The boxes are centred over the parent; none is fine too.
  void SetParent(QWidget* AParent) { FParent = AParent; }

  void ShowMessage(const QString& AText) override;
  void ShowError(const QString& AMessage) override;
  bool AskLogin(const QString& ADatabaseName, QString& AUser, QString& APassword) override;

 private:
  QWidget* FParent = nullptr;
};
