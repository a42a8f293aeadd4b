#pragma once

#include <QString>

// The boxes and dialogs the window shows the operator, and the desktop it hands files to. The
// window asks through this small interface only, so a test can answer in place of a person.
// Every box shows its texts as plain text, never as markup: they carry servers' messages.
class TDialogs {
 public:
  virtual ~TDialogs() = default;

  // The plain message box: the text, an OK button and the application's title; returns
  // once the operator has closed it.
  virtual void ShowMessage(const QString& AText) = 0;
  // The standard error box, for an error that left an event handler: ErrorBoxText of the
  // message, an error icon, an OK button and the application's title.
  virtual void ShowError(const QString& AMessage) = 0;
  // An error box about one thing (a database, the change log), named in its title after the
  // application's: AText says what was tried and what to do, ADetail (the message as the
  // server gave it, with its caption) follows below.
  virtual void ShowProblem(const QString& ATitle, const QString& AText, const QString& ADetail) = 0;
  // ShowProblem's box with a button beside OK for what the operator can do about it
  // (AAction, its text); true when that button closed the box.
  virtual bool ShowProblemOffering(const QString& ATitle, const QString& AText,
                                   const QString& ADetail, const QString& AAction) = 0;
  // A question answered "Sim" or "Não" ("Não" is the default); true for "Sim".
  virtual bool AskYesNo(const QString& AQuestion) = 0;
  // The "Database Login" dialog: shows the database name and why the login is asked for (may
  // be empty), and asks for the user name and the password, both filled in beforehand. False
  // when the operator cancels.
  virtual bool AskLogin(const QString& ADatabaseName, const QString& AReason, QString& AUser,
                        QString& APassword) = 0;
  // The file dialogs: the chosen file's full name, or empty text when the operator cancels.
  // AFilter lists the kinds of file offered, "Name (*.a *.b);;Other (*)".
  virtual QString AskOpenFileName(const QString& ACaption, const QString& AStart,
                                  const QString& AFilter) = 0;
  virtual QString AskSaveFileName(const QString& ACaption, const QString& AStart,
                                  const QString& AFilter) = 0;
  // The folder dialog: the chosen folder, or empty text when the operator cancels.
  virtual QString AskFolderName(const QString& ACaption, const QString& AStart) = 0;
  // Opens a file in the desktop's program for its kind; false when none took it.
  virtual bool OpenFile(const QString& AFileName) = 0;
  // The session is ending (the system asked the program to end): the box or dialog open now
  // is closed as its cancel would close it, and none comes up from now on. A message is then
  // written to standard error, a question gets "Não", a login or file dialog a cancel.
  virtual void EndSession() = 0;
};

// An error's message as the standard error box shows it: followed by a full stop when its
// last character comes after the full stop in character order.
QString ErrorBoxText(const QString& AMessage);

// The product's name, as the window's caption, the boxes' titles and the menu entry give it.
inline constexpr const char* kProductName = "Orvanta Atualizador";

// The title of every box: the product's name, as the window's caption has it.
QString ApplicationTitle();
