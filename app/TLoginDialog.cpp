/*
 * Builds the login form as rows of one QFormLayout: the reason only when one is given, the
 * database's name selectable by mouse, then user and password fields filled with the values passed
 * in, and OK and Cancel wired to accept and reject. The caller runs exec and, once it is accepted,
 * reads User and Password, which return whatever the fields hold at that moment.
 */
#include "TLoginDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "PasswordMask.h"

TLoginDialog::TLoginDialog(const QString& ADatabaseName, const QString& AReason,
                           const QString& AUser, const QString& APassword, QWidget* AParent)
    : QDialog(AParent) {
  setWindowTitle("Database Login");
  auto* layout = new QFormLayout(this);
  if (!AReason.isEmpty()) {
    auto* reason = new QLabel(AReason, this);
    reason->setObjectName("LabelReason");
    // Plain text: a reason that carries a server's message is shown as it is and never read as
    // markup.
    reason->setTextFormat(Qt::PlainText);
    reason->setWordWrap(true);
    layout->addRow(reason);
  }
  auto* database = new QLabel(ADatabaseName, this);
  database->setObjectName("LabelDatabaseName");
  database->setTextFormat(Qt::PlainText);
  database->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addRow("Database:", database);
  EditUser = new QLineEdit(AUser, this);
  EditUser->setObjectName("EditUser");
  layout->addRow("User Name:", EditUser);
  EditPassword = new QLineEdit(APassword, this);
  EditPassword->setObjectName("EditPassword");
  ShowOnlyTheMask(EditPassword);
  layout->addRow("Password:", EditPassword);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addRow(buttons);
  (AUser.isEmpty() ? EditUser : EditPassword)->setFocus();
}

QString TLoginDialog::User() const {
  return EditUser->text();
}
QString TLoginDialog::Password() const {
  return EditPassword->text();
}
