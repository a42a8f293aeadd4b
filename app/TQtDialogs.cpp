#include "TQtDialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <cstdio>

#include "TLoginDialog.h"

namespace {

// A problem box is at least this wide, however short its text: its lines read as a paragraph.
constexpr int kProblemBoxWidth = 460;
// Room a window manager's title bar takes besides the title: the icon, the buttons, the edges.
constexpr int kTitleBarRoom = 150;
// Boxes open at once at most: a box's question may open another (a nested loop each).
constexpr int kMaxOpenBoxes = 16;

// Makes the box at least AWidth wide, and wide enough for its whole title in a title bar: a
// window manager cuts a title that does not fit in the middle ("Orvanta … alizador").
void KeepWide(QMessageBox& ABox, int AWidth) {
  QFont bold = ABox.font();
  bold.setBold(true);
  const int title = QFontMetrics(bold).horizontalAdvance(ABox.windowTitle()) * 6 / 5 + kTitleBarRoom;
  if (auto* grid = qobject_cast<QGridLayout*>(ABox.layout()))
    grid->addItem(new QSpacerItem(std::max(AWidth, title), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// Runs a box whose texts are shown as they are: a server's message is never read as markup.
int RunPlainBox(QMessageBox& ABox, int AWidth = 0) {
  ABox.setTextFormat(Qt::PlainText);
  KeepWide(ABox, AWidth);
  return ABox.exec();
}

// A box that a session's end keeps from coming up: its text goes to standard error, where the
// system's journal keeps it.
void WriteInstead(const QString& ATitle, const QString& AText) {
  std::fprintf(stderr, "%s: %s\n", qPrintable(ATitle), qPrintable(AText));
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
  if (FSessionEnded) return WriteInstead(ApplicationTitle(), AText);
  QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), AText, QMessageBox::Ok, FParent);
  RunPlainBox(box);
}

void TQtDialogs::ShowError(const QString& AMessage) {
  if (FSessionEnded) return WriteInstead(ApplicationTitle(), ErrorBoxText(AMessage));
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), ErrorBoxText(AMessage),
                  QMessageBox::Ok, FParent);
  RunPlainBox(box);
}

void TQtDialogs::ShowProblem(const QString& ATitle, const QString& AText, const QString& ADetail) {
  ProblemBox(ATitle, AText, ADetail, QString());
}

bool TQtDialogs::ShowProblemOffering(const QString& ATitle, const QString& AText,
                                     const QString& ADetail, const QString& AAction) {
  return ProblemBox(ATitle, AText, ADetail, AAction);
}

bool TQtDialogs::ProblemBox(const QString& ATitle, const QString& AText, const QString& ADetail,
                            const QString& AAction) {
  const QString title = ApplicationTitle() + " - " + ATitle;
  const QString text = ADetail.isEmpty() ? AText : AText + "\n\n" + ADetail;
  if (FSessionEnded) {
    WriteInstead(title, text);
    return false;
  }
  QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, FParent);
  box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  QPushButton* action = AAction.isEmpty() ? nullptr : box.addButton(AAction, QMessageBox::ActionRole);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  RunPlainBox(box, kProblemBoxWidth);
  return action && box.clickedButton() == action;
}

bool TQtDialogs::AskYesNo(const QString& AQuestion) {
  if (FSessionEnded) return false;
  QMessageBox box(QMessageBox::Question, ApplicationTitle(), AQuestion,
                  QMessageBox::Yes | QMessageBox::No, FParent);
  box.button(QMessageBox::Yes)->setText("Sim");
  box.button(QMessageBox::No)->setText("Não");
  box.setDefaultButton(QMessageBox::No);
  return RunPlainBox(box) == QMessageBox::Yes;
}

bool TQtDialogs::AskLogin(const QString& ADatabaseName, const QString& AReason, QString& AUser,
                          QString& APassword) {
  if (FSessionEnded) return false;
  TLoginDialog dialog(ADatabaseName, AReason, AUser, APassword, FParent);
  if (dialog.exec() != QDialog::Accepted) return false;
  AUser = dialog.User();
  APassword = dialog.Password();
  return true;
}

QString TQtDialogs::AskOpenFileName(const QString& ACaption, const QString& AStart,
                                    const QString& AFilter) {
  if (FSessionEnded) return QString();
  return QFileDialog::getOpenFileName(FParent, ACaption, AStart, AFilter);
}

QString TQtDialogs::AskSaveFileName(const QString& ACaption, const QString& AStart,
                                    const QString& AFilter) {
  if (FSessionEnded) return QString();
  return QFileDialog::getSaveFileName(FParent, ACaption, AStart, AFilter);
}

QString TQtDialogs::AskFolderName(const QString& ACaption, const QString& AStart) {
  if (FSessionEnded) return QString();
  return QFileDialog::getExistingDirectory(FParent, ACaption, AStart);
}

bool TQtDialogs::OpenFile(const QString& AFileName) {
  if (FSessionEnded) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(AFileName));
}

void TQtDialogs::EndSession() {
  FSessionEnded = true;
  // Each box returns from its own loop once this handler has returned, as after its cancel.
  for (int i = 0; i < kMaxOpenBoxes; ++i) {
    QWidget* open = QApplication::activeModalWidget();
    if (!open) break;
    if (auto* dialog = qobject_cast<QDialog*>(open))
      dialog->reject();
    else
      open->close();
  }
}
