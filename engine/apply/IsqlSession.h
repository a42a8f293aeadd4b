#pragma once

#include <memory>
#include <string>
#include <vector>

#include "apply/IsqlBatch.h"
#include "apply/IsqlLogin.h"
#include "platform/Platform.h"

// One isql process on a database that the engine converses with, statement by statement: each
// statement is written to isql's input only once isql has finished the one before, so that the
// engine knows what isql printed for each and can stop between any two. isql runs with its own
// statement terminator (one that occurs in no block), with DDL left in the open transaction
// (AUTODDL OFF: the engine commits when it chooses), and echoes each statement, which shows what
// isql read; after each statement it lists its settings under a terminator that names the
// statement, which shows that isql ran it (IsqlProofCommands). Its two pipes are named
// "temp_psql-<random>.sql" and ".log" in the given folder, readable by the owner only, and removed
// with the object, which also ends an isql still running.
class TIsqlSession {
 public:
  TIsqlSession(const std::string& AIsql, const std::string& ADatabase, const TIsqlLogin& ALogin,
               const std::string& AFolder, const std::vector<std::string>& AStatements);
  ~TIsqlSession();
  TIsqlSession(const TIsqlSession&) = delete;
  TIsqlSession& operator=(const TIsqlSession&) = delete;

  // False when isql could not be started, or when it could not connect; Problem() says why.
  bool Ready() const { return FProblem.empty(); }
  const std::string& Problem() const { return FProblem; }
  // What isql printed while connecting, when that failed.
  const std::vector<std::string>& ConnectionMessages() const { return FConnectionMessages; }
  // Why it is not ready: isql could not be started at all (else it started but did not
  // connect, or ended before it read a block).
  bool NotStarted() const { return FNotStarted; }

  // Runs one statement (or block) and returns what isql printed for it and whether it proved
  // that it ran it.
  TIsqlReply Run(const std::string& AStatement);
  TIsqlReply Commit() { return Run("COMMIT"); }
  TIsqlReply Rollback() { return Run("ROLLBACK"); }
  // Ends isql's input and waits for isql to end.
  platform::TProcessResult Finish();

 private:
  // Sends text followed by the marker that isql echoes once it has run everything before it,
  // and returns the lines isql printed up to the marker.
  std::vector<std::string> Converse(const std::string& AText, bool& AEnded);

  std::string FInputPipe;
  std::string FOutputPipe;
  std::string FTerminator;
  std::string FMarker;
  std::string FProblem;
  bool FNotStarted = false;
  std::vector<std::string> FConnectionMessages;
  std::string FBuffer;  // output not yet split into lines
  int FStatements = 0;  // statements run so far: the number the next proof names
  std::unique_ptr<platform::TPipeConversation> FConversation;
  std::unique_ptr<platform::TChildProcess> FIsql;
};
