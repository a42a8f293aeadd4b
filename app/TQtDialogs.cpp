#include "TQtDialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "TLoginDialog.h"

namespace {

// Wide enough that the title bar shows the whole title, however short the text.
constexpr int kProblemBoxWidth = 460;

// Runs a box whose texts are shown as they are: a server's message is never read as markup.
int RunPlainBox(QMessageBox& ABox) {
  ABox.setTextFormat(Qt::PlainText);
  return ABox.exec();
}

}  // namespace

QString ErrorBoxText(const QString& AMessage) {
  if (!AMessage.isEmpty() && AMessage.back() > QChar('.')) return AMessage + '.';
  return AMessage;
}

QString ApplicationTitle() {
  return kProductName;
}

void TQtDialogs::ShowMessage(const QString& AText) {
  QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), AText, QMessageBox::Ok, FParent);
  RunPlainBox(box);
}

void TQtDialogs::ShowError(const QString& AMessage) {
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), ErrorBoxText(AMessage),
                  QMessageBox::Ok, FParent);
  RunPlainBox(box);
}

void TQtDialogs::ShowProblem(const QString& ATitle, const QString& AText, const QString& ADetail) {
  const QString text = ADetail.isEmpty() ? AText : AText + "\n\n" + ADetail;
  QMessageBox box(QMessageBox::Critical, ApplicationTitle() + " - " + ATitle, text, QMessageBox::Ok,
                  FParent);
  box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(kProblemBoxWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  RunPlainBox(box);
}

bool TQtDialogs::AskYesNo(const QString& AQuestion) {
  QMessageBox box(QMessageBox::Question, ApplicationTitle(), AQuestion,
                  QMessageBox::Yes | QMessageBox::No, FParent);
  box.button(QMessageBox::Yes)->setText("Sim");
  box.button(QMessageBox::No)->setText("Não");
  box.setDefaultButton(QMessageBox::No);
  return RunPlainBox(box) == QMessageBox::Yes;
}

bool TQtDialogs::AskLogin(const QString& ADatabaseName, const QString& AReason, QString& AUser,
                          QString& APassword) {
  TLoginDialog dialog(ADatabaseName, AReason, AUser, APassword, FParent);
  if (dialog.exec() != QDialog::Accepted) return false;
  AUser = dialog.User();
  APassword = dialog.Password();
  return true;
}

QString TQtDialogs::AskOpenFileName(const QString& ACaption, const QString& AStart,
                                    const QString& AFilter) {
  return QFileDialog::getOpenFileName(FParent, ACaption, AStart, AFilter);
}

QString TQtDialogs::AskSaveFileName(const QString& ACaption, const QString& AStart,
                                    const QString& AFilter) {
  return QFileDialog::getSaveFileName(FParent, ACaption, AStart, AFilter);
}

bool TQtDialogs::OpenFile(const QString& AFileName) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(AFileName));
}
