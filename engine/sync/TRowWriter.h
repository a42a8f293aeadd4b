#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "EFirebirdError.h"
#include "TFbMessage.h"
#include "sync/SyncRows.h"
#include "sync/TSyncTable.h"

namespace fb {
class TFbConnection;
class TFbTransaction;
}  // namespace fb

// Writes packed rows (SyncRows.h) into one target table, many rows per round trip: an EXECUTE
// BLOCK carries a batch of rows as its parameters, each declared as its target column (a BLOB as
// text of its inline width), and the message hands the server each value in the type the master
// gave it, so the server converts each value exactly as a one-row statement would. A row is
// either new (INSERT) or replaces what the target holds under its key (UPDATE OR INSERT ...
// MATCHING); each kind gathers a batch of its own. A row whose BLOB is longer than its inline
// width, and every row of a table no block can carry (an array column), goes by itself with the
// one-row UPDATE OR INSERT, its BLOBs as BLOBs.
class TRowWriter {
 public:
  enum class TKind { Insert, Upsert };

  // ADescribe names a row by its keys, for the message of a row the target refuses.
  TRowWriter(fb::TFbConnection& ATarget, fb::TFbTransaction& ATransaction,
             const std::string& ATable, const TSyncTable& AColumns,
             std::function<std::string(const TRowFields&)> ADescribe);
  ~TRowWriter();

  // Queues a row, and writes its kind's batch once it is full. A refused batch leaves nothing of
  // itself behind: its rows go again one by one to find the row the target refuses, whose error
  // (EFirebirdError) is raised with the table's name and the row's keys.
  void Add(TKind AKind, std::string_view ARow);
  // Writes what is queued.
  void Flush();

 private:
  // The rows a block of this kind carries, as many as the server's limits on a statement allow
  // (found once, by preparing); 0 when no block can carry a row of the table.
  int BatchRows(TKind AKind);
  fb::TFbWriteStatement& BlockFor(TKind AKind, int ARows);
  void WriteBatch(TKind AKind);
  void WriteBlock(TKind AKind, const std::vector<std::string>& ARows);
  void WriteSingle(std::string_view ARow);
  [[noreturn]] void RaiseFor(const fb::EFirebirdError& AError, std::string_view ARow) const;

  fb::TFbConnection& FTarget;
  fb::TFbTransaction& FTransaction;
  std::string FTable;
  const TSyncTable& FColumns;
  std::function<std::string(const TRowFields&)> FDescribe;
  std::vector<std::string> FDeclaredTypes;  // per column, in a block
  std::vector<fb::TFbFieldType> FWireTypes;
  // One row's statement of each kind (INSERT, UPDATE OR INSERT): what comes before its values
  // and what after.
  std::string FHead[2], FTail[2];
  int FBatchRows[2] = {-1, -1};  // -1 until found
  std::unique_ptr<fb::TFbWriteStatement> FSingle;
  struct TBlock {
    TKind Kind;
    int Rows;
    std::unique_ptr<fb::TFbWriteStatement> Statement;
  };
  std::vector<TBlock> FBlocks;
  std::vector<std::string> FPending[2];
  size_t FPendingCount[2] = {0, 0};
  TRowFields FFields;
};
