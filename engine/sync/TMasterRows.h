#pragma once

#include <memory>
#include <string_view>

#include "TFbTransaction.h"
#include "sync/SyncRows.h"
#include "sync/TKeyOrder.h"
#include "sync/TSyncTable.h"
#include "sync/TTableReader.h"

namespace fb {
class TFbConnection;
}

// The master's rows of one table, in key order, read in one snapshot: the BLOBs' inline widths
// are measured and the query opened by the constructor, which completes the table's description
// with the type each column's values come in (TSyncColumn::Wire).
class TMasterRows {
 public:
  TMasterRows(fb::TFbConnection& AMaster, TSyncTable& ATable);
  ~TMasterRows();

  // How many rows the table holds in this snapshot.
  long long Count();
  // As TTableReader::Read.
  bool Read(TRowChunk& AChunk, size_t ABytes) { return FReader->Read(AChunk, ABytes); }

 private:
  fb::TFbConnection& FMaster;
  std::string FTable;
  fb::TFbTransaction FTransaction;  // rolled back with the object: it only reads
  std::unique_ptr<TTableReader> FReader;
};

// Raises EUpdaterError for a key the master holds on two rows: rows matched on it would take
// each other's place in the target.
[[noreturn]] void RaiseRepeatedKey(const TSyncTable& ATable, const TKeyOrder& AOrder,
                                   const TRowFields& ARow);

// The bytes of one chunk of rows read at a time.
inline constexpr size_t kChunkBytes = 256 * 1024;
