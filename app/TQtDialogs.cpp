#include "TQtDialogs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

#include "TLoginDialog.h"

QString ErrorBoxText(const QString& AMessage) {
  if (!AMessage.isEmpty() && AMessage.back() > QChar('.')) return AMessage + '.';
  return AMessage;
}

QString ApplicationTitle() {
  return QFileInfo(QCoreApplication::applicationFilePath()).fileName().section('.', 0, 0);
}

void TQtDialogs::ShowMessage(const QString& AText) {
  QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), AText, QMessageBox::Ok, FParent);
  box.exec();
}

void TQtDialogs::ShowError(const QString& AMessage) {
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), ErrorBoxText(AMessage),
                  QMessageBox::Ok, FParent);
  // An error's message is often a server's text: one that looks like HTML (a heading, a link
  // that reads as another address) is shown as the characters it is.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

bool TQtDialogs::AskLogin(const QString& ADatabaseName, QString& AUser, QString& APassword) {
  TLoginDialog dialog(ADatabaseName, AUser, APassword, FParent);
  if (dialog.exec() != QDialog::Accepted) return false;
  AUser = dialog.User();
  APassword = dialog.Password();
  return true;
}
