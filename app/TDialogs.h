#pragma once

#include <QString>

// The boxes and dialogs the window shows the operator. The window asks through this small
// interface only, so a test can answer in place of a person.
class TDialogs {
 public:
  virtual ~TDialogs() = default;

  // The plain message box: the text, an OK button and the application's title; returns
  // once the operator has closed it.
  virtual void ShowMessage(const QString& AText) = 0;
  // The standard error box, for an error that left an event handler: ErrorBoxText of the
  // message, an error icon, an OK button and the application's title.
  virtual void ShowError(const QString& AMessage) = 0;
  // The "Database Login" dialog: shows the database name and asks for the user name and the
  // password, both filled in beforehand. False when the operator cancels.
  virtual bool AskLogin(const QString& ADatabaseName, QString& AUser, QString& APassword) = 0;
};

// An error's message as the standard error box shows it: followed by a full stop when its
// last character comes after the full stop in character order.
QString ErrorBoxText(const QString& AMessage);

// The application's title: the executable's file name without its folder and without
// everything from its first full stop on.
QString ApplicationTitle();
