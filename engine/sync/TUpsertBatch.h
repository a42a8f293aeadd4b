#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TFbStatement.h"

namespace fb {
class TFbConnection;
class TFbTransaction;
}  // namespace fb

// Writes rows into one target table with UPDATE OR INSERT ... MATCHING, many rows per round
// trip: an EXECUTE BLOCK carries a batch of rows as its parameters, each parameter typed as
// its target column, so the server converts each value exactly as the one-row statement
// would. The batch is as large as the server's message limits allow and divides 100, so that
// batches end where the commits every 100 rows fall. A table the block form cannot carry
// (an array column) is written one row per statement.
class TUpsertBatch {
 public:
  using TRow = std::vector<fb::TFbValue>;

  // `ATypes` gives, per column, the type to declare for it in the block; empty means the
  // target column's own (TYPE OF COLUMN).
  TUpsertBatch(fb::TFbConnection& ATarget, fb::TFbTransaction& ATransaction,
               const std::string& ATable, const std::vector<std::string>& AColumns,
               const std::vector<std::string>& AKeys, const std::vector<std::string>& ATypes);
  ~TUpsertBatch();

  int RowsPerBatch() const { return FRowsPerBatch; }
  // Writes up to RowsPerBatch rows in one execution. Raises the server's error; the rows of
  // a failed batch are then none of them written.
  void Write(const std::vector<TRow>& ARows);
  // Writes one row by itself: to find which row of a failed batch the server refuses.
  void WriteOne(const TRow& ARow);
  // Writes one row with the plain one-row statement, whose parameters are the target
  // columns' own types: for a row whose BLOB is too long for the block's declarations.
  void WriteSingle(const TRow& ARow);
  // False when the table goes one row at a time with the plain statement.
  bool UsesBlocks() const { return FBlocksWork; }

 private:
  fb::TFbStatement& BlockFor(int ARows);
  void Bind(fb::TFbStatement& AStatement, const std::vector<TRow>& ARows);

  fb::TFbConnection& FTarget;
  fb::TFbTransaction& FTransaction;
  std::string FTable;
  std::vector<std::string> FColumns;
  std::vector<std::string> FTypes;
  std::string FHead;    // "UPDATE OR INSERT INTO ... VALUES ("
  std::string FTail;    // ") MATCHING (...)"
  std::string FUpsert;  // the one-row statement, with "?" markers
  int FRowsPerBatch = 1;
  bool FBlocksWork = false;
  fb::TFbStatement FSingle;
  std::vector<std::pair<int, std::unique_ptr<fb::TFbStatement>>> FBlocks;
};
