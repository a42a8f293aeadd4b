#pragma once

#include <QDialog>

class QLineEdit;

// "Database Login": the database's name, why the login is asked for, and its user name and
// password to enter. The password shows only its mask.
class TLoginDialog : public QDialog {
  Q_OBJECT

 public:
  TLoginDialog(const QString& ADatabaseName, const QString& AReason, const QString& AUser,
               const QString& APassword, QWidget* AParent = nullptr);

  QString User() const;
  QString Password() const;

 private:
  QLineEdit* EditUser;
  QLineEdit* EditPassword;
};
