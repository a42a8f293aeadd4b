#pragma once

#include <string>
#include <vector>

namespace Firebird {
class ITransaction;
}

namespace fb {

class TFbConnection;

// A free-standing transaction on one connection. The option words are read when the
// transaction starts: "read_committed", "rec_version", "nowait", "wait", "concurrency",
// "consistency", "read" and "write"; access is write unless "read" is given.
// A transaction still active when the object dies is rolled back.
class TFbTransaction {
 public:
  TFbTransaction();
  ~TFbTransaction();
  TFbTransaction(const TFbTransaction&) = delete;
  TFbTransaction& operator=(const TFbTransaction&) = delete;

  void SetDefaultDatabase(TFbConnection* connection) { FConnection = connection; }
  TFbConnection* DefaultDatabase() const { return FConnection; }
  std::vector<std::string>& Params() { return FParams; }

  // Raises EFirebirdError when already active, without a connection, or on an unknown word.
  void StartTransaction();
  void Commit();
  void CommitRetaining();
  void Rollback();
  bool InTransaction() const { return FTransaction != nullptr; }

  // Runs a statement that takes no parameters and returns no rows (DDL) in this transaction,
  // in one round trip: no separate prepare. Raises EFirebirdError with the server's message.
  void ExecuteImmediate(const std::string& sql);

  // The running transaction, for the statements of this layer. Raises when not active.
  Firebird::ITransaction* Handle() const;

 private:
  TFbConnection* FConnection = nullptr;
  std::vector<std::string> FParams;
  Firebird::ITransaction* FTransaction = nullptr;
};

}  // namespace fb
