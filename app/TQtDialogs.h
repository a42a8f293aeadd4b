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
  bool ShowProblemOffering(const QString& ATitle, const QString& AText, const QString& ADetail,
                           const QString& AAction) override;
  bool AskYesNo(const QString& AQuestion) override;
  bool AskLogin(const QString& ADatabaseName, const QString& AReason, QString& AUser,
                QString& APassword) override;
  QString AskOpenFileName(const QString& ACaption, const QString& AStart,
                          const QString& AFilter) override;
  QString AskSaveFileName(const QString& ACaption, const QString& AStart,
                          const QString& AFilter) override;
  QString AskFolderName(const QString& ACaption, const QString& AStart) override;
  bool OpenFile(const QString& AFileName) override;
  void EndSession() override;

 private:
  // The box of ShowProblem and ShowProblemOffering; AAction empty: none.
  bool ProblemBox(const QString& ATitle, const QString& AText, const QString& ADetail,
                  const QString& AAction);

  QWidget* FParent = nullptr;
  bool FSessionEnded = false;
};
