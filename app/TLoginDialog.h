#pragma once

#include <QDialog>

class QLineEdit;

// "Database Login": the database's name, and its user name and password to enter.
class TLoginDialog : public QDialog {
  Q_OBJECT

 public:
  TLoginDialog(const QString& ADatabaseName, const QString& AUser, const QString& APassword,
               QWidget* AParent = nullptr);

  QString User() const;
  QString Password() const;

 private:
  QLineEdit* EditUser;
  QLineEdit* EditPassword;
};
