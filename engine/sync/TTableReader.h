#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TFbMessage.h"
#include "sync/SyncRows.h"
#include "sync/TSyncTable.h"

namespace fb {
class TFbConnection;
class TFbTransaction;
}  // namespace fb

// Sets the inline width of each BLOB column to the longest value the table holds, up to the
// limit of what travels inline: one query.
void MeasureInlineBlobs(fb::TFbConnection& ADatabase, fb::TFbTransaction& ATransaction,
                        const std::string& ATable, std::vector<TSyncColumn>& AColumns);

// How many rows a table holds: one query.
long long CountRows(fb::TFbConnection& ADatabase, fb::TFbTransaction& ATransaction,
                    const std::string& ATable);

// The rows of a table (its stored name) in the packed form of SyncRows.h, in the form the columns
// describe, in the order given: text in each column's own character set, so that its bytes come
// as stored; BLOBs inline up to their width, and the longer ones read whole.
class TTableReader {
 public:
  // Opens the query; raises the server's error.
  TTableReader(fb::TFbConnection& ADatabase, fb::TFbTransaction& ATransaction,
               const std::string& ATable, const std::vector<TSyncColumn>& AColumns,
               const std::string& AOrderBy);
  ~TTableReader();

  // The type each column's values come in (a BLOB's, its inline text's).
  std::vector<fb::TFbFieldType> Wire() const;
  // Adds rows to AChunk until it holds at least ABytes or the rows end; false when no row was
  // left to add.
  bool Read(TRowChunk& AChunk, size_t ABytes);

 private:
  std::vector<TSyncColumn> FColumns;
  std::vector<int> FLongOf;  // per column, the query's column of a BLOB's long values; -1 none
  std::unique_ptr<fb::TFbCursor> FCursor;
  bool FEnded = false;
};
