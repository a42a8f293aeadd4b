#pragma once

#include <string>

#include "TUpdateService.h"

// An error that ended an update, told to the operator: which database it is about, what was
// tried and what to do (Portuguese, UTF-8), and the message as it came, to go below.
struct TErrorExplanation {
  std::string Subject;  // "Banco do cliente (Target)", "Banco master" or what else it is about
  std::string Text;     // the subject and path, what was tried, what to do; lines end with LF
  std::string Detail;   // the message itself (bytes as they came)
  std::string DetailCaption;  // what the message is: "Mensagem do Firebird:" or "Mensagem:"
};

// The button of the backup's error box that chooses another backup folder, as its text
// names it.
inline constexpr const char* kChooseBackupFolder = "Escolher pasta de backup…";

// Explains the ErrorMessage of AResult, the outcome of ARequest (whose settings file is where
// the operator finds the master's path and the sync table list).
TErrorExplanation ExplainError(const TUpdateResult& AResult, const TUpdateRequest& ARequest);

// What lets this user open a local database when the embedded engine's lock folder is closed
// to them (the folder, its group, the command), as the error box says it; empty when AMessage
// is about anything else. The command line prints it below such an error.
std::string LockFolderAdviceFor(const std::string& AMessage);
