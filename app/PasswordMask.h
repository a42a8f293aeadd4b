#pragma once

#include <QLineEdit>

// A password field shows only its mask, the same character everywhere in the window.
inline void ShowOnlyTheMask(QLineEdit* AField) {
  AField->setEchoMode(QLineEdit::Password);
  AField->setStyleSheet("QLineEdit { lineedit-password-character: 42; }");  // '*'
}
