/*
 * Wraps one Firebird transaction on a TFbConnection. StartTransaction builds a parameter block
 * from the option words in FParams and starts the transaction. Commit or Rollback ends it, and
 * Handle gives statements the active interface, raising when there is none. One transaction is
 * active at a time, and the destructor rolls back one left active.
 */
#include "TFbTransaction.h"

#include <utility>

#include "FbApi.h"
#include "TFbConnection.h"

namespace fb {

using namespace Firebird;

namespace {

// The version byte comes first and the access mode second, then the other options in the order
// given. "read" and "write" only set the mode; the last one wins, and the default is write. For
// {"read_committed","rec_version","read"} the block is version3, read, read_committed,
// rec_version. An unknown word throws before the server is asked.
std::string TransactionParameterBlock(const std::vector<std::string>& words) {
  std::string tpb;
  tpb += static_cast<char>(isc_tpb_version3);
  bool readOnly = false;
  std::string rest;
  for (const auto& word : words) {
    if (word == "read_committed") {
      rest += static_cast<char>(isc_tpb_read_committed);
    } else if (word == "rec_version") {
      rest += static_cast<char>(isc_tpb_rec_version);
    } else if (word == "no_rec_version") {
      rest += static_cast<char>(isc_tpb_no_rec_version);
    } else if (word == "nowait") {
      rest += static_cast<char>(isc_tpb_nowait);
    } else if (word == "wait") {
      rest += static_cast<char>(isc_tpb_wait);
    } else if (word == "concurrency") {
      rest += static_cast<char>(isc_tpb_concurrency);
    } else if (word == "consistency") {
      rest += static_cast<char>(isc_tpb_consistency);
    } else if (word == "read") {
      readOnly = true;
    } else if (word == "write") {
      readOnly = false;
    } else {
      throw EFirebirdError("Unknown transaction option: " + word, 0);
    }
  }
  tpb += static_cast<char>(readOnly ? isc_tpb_read : isc_tpb_write);
  return tpb + rest;
}

}  // namespace

TFbTransaction::TFbTransaction() = default;

TFbTransaction::~TFbTransaction() {
  if (!FTransaction) return;
  try {
    Rollback();
  } catch (const EFirebirdError&) {
    // Nothing can report from a destructor; the handle is dropped below and the server
    // rolls the transaction back when the attachment ends.
  }
  // A successful Rollback has already cleared FTransaction, so the handle is still here only after
  // a failed one.
  if (FTransaction) std::exchange(FTransaction, nullptr)->release();
}

void TFbTransaction::StartTransaction() {
  if (FTransaction) throw EFirebirdError("Transaction is already active", 0);
  if (!FConnection) throw EFirebirdError("Transaction has no database", 0);
  IAttachment* attachment = FConnection->Attachment();
  std::string tpb = TransactionParameterBlock(FParams);
  FTransaction = FbCall([&] {
    TFbStatus status;
    return attachment->startTransaction(&status, static_cast<unsigned>(tpb.size()),
                                        reinterpret_cast<const unsigned char*>(tpb.data()));
  });
}

void TFbTransaction::Commit() {
  ITransaction* t = Handle();
  FbCall([&] {
    TFbStatus status;
    t->commit(&status);
  });
  // Cleared only after a successful commit, since the Firebird API releases a committed interface
  // itself. When commit throws, the transaction stays active and can still be rolled back.
  FTransaction = nullptr;
}

void TFbTransaction::CommitRetaining() {
  ITransaction* t = Handle();
  FbCall([&] {
    TFbStatus status;
    t->commitRetaining(&status);
  });
}

void TFbTransaction::Rollback() {
  ITransaction* t = Handle();
  FbCall([&] {
    TFbStatus status;
    t->rollback(&status);
  });
  FTransaction = nullptr;
}

void TFbTransaction::ExecuteImmediate(const std::string& sql) {
  ITransaction* t = Handle();
  IAttachment* attachment = FConnection->Attachment();
  // Counted in TFbStatement::ExecutionCount like ExecQuery. Nothing is prepared, and no parameters
  // or rows pass.
  NoteExecution();
  FbCall([&] {
    TFbStatus status;
    attachment->execute(&status, t, static_cast<unsigned>(sql.size()), sql.c_str(), SQL_DIALECT_V6, nullptr,
                        nullptr, nullptr, nullptr);
  });
}

ITransaction* TFbTransaction::Handle() const {
  if (!FTransaction) throw EFirebirdError("Transaction is not active", 0);
  return FTransaction;
}

}  // namespace fb
