#pragma once

#include <string>

#include "TUpdateService.h"

// What kind of trouble an error message tells of, as far as an operator can act on it.
enum class TErrorCause {
  Other,
  NameMissing,        // no database name was given
  FileMissing,        // no file at that path
  NotADatabase,       // a file that is no Firebird database (or a damaged one)
  WrongLogin,         // the server refused the user name and password
  ServerUnreachable,  // no Firebird server answered at that host and port
  InUse,              // another process holds the file with an exclusive (embedded) attachment
  Shutdown,           // the database is shut down
  LoginCancelled,     // the operator cancelled the login dialog
  SameDatabase,       // master and target name the same database
  NoPrimaryKey,       // a table of the sync list has no key to match its rows by
};

// Reads the cause from the message text of the client library, the server or the engine.
TErrorCause ClassifyError(const std::string& AMessage);

// An error that ended an update, told to the operator: which database it is about, what was
// tried and what to do (Portuguese, UTF-8), and the message as it came, to go below.
struct TErrorExplanation {
  TErrorCause Cause = TErrorCause::Other;
  std::string Subject;  // "Banco do cliente (Target)", "Banco master" or what else it is about
  std::string Text;     // the subject and path, what was tried, what to do; lines end with LF
  std::string Detail;   // the message itself (bytes as they came)
  std::string DetailCaption;  // what the message is: "Mensagem do Firebird:" or "Mensagem:"
};

// Explains the ErrorMessage of AResult, the outcome of ARequest (whose settings file is where
// the operator finds the master's path and the sync table list).
TErrorExplanation ExplainError(const TUpdateResult& AResult, const TUpdateRequest& ARequest);
