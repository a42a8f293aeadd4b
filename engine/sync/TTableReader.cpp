/*
 * Measures and reads a master table's rows for a sync. MeasureInlineBlobs sets each BLOB column's
 * inline width from the longest stored value, and TTableReader builds its query from those widths:
 * every column in order, BLOBs up to their width cast to VARCHAR, then one extra column per BLOB
 * carrying only the longer values. Read walks the cursor and packs each row into a TRowChunk,
 * taking a BLOB's inline text, else its long value, else NULL.
 */
#include "sync/TTableReader.h"

#include <algorithm>
#include <map>

#include "TFbConnection.h"
#include "TFbStatement.h"
#include "TFbTransaction.h"
#include "compare/SqlText.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

namespace {

// The longest BLOB that travels inline, in bytes.
constexpr int kInlineBlob = 8000;

}  // namespace

void MeasureInlineBlobs(fb::TFbConnection& ADatabase, fb::TFbTransaction& ATransaction,
                        const std::string& ATable, std::vector<TSyncColumn>& AColumns) {
  std::vector<std::string> lengths;
  for (const auto& column : AColumns)
    if (column.Blob) lengths.push_back("MAX(OCTET_LENGTH(" + QuoteIdentifier(column.Name) + "))");
  if (lengths.empty()) return;
  fb::TFbStatement longest;
  longest.SetDatabase(&ADatabase);
  longest.SetTransaction(&ATransaction);
  longest.SetParamCheck(false);
  longest.SetSQL("SELECT " + JoinItems(lengths) + " FROM " + QuoteIdentifier(ATable));
  longest.ExecQuery();
  // The result columns follow the BLOBs' order in AColumns, so b walks them in step with the same
  // Blob test that built the query.
  int b = 0;
  for (auto& column : AColumns)
    if (column.Blob)
      column.InlineWidth =
          std::clamp<int>(static_cast<int>(longest.Field(b++).AsInteger()), 1, kInlineBlob);
  longest.Close();
}

long long CountRows(fb::TFbConnection& ADatabase, fb::TFbTransaction& ATransaction,
                    const std::string& ATable) {
  fb::TFbStatement count;
  count.SetDatabase(&ADatabase);
  count.SetTransaction(&ATransaction);
  count.SetParamCheck(false);
  count.SetSQL("SELECT COUNT(*) FROM " + QuoteIdentifier(ATable));
  count.ExecQuery();
  long long rows = count.Field(0).AsInteger();
  count.Close();
  return rows;
}

TTableReader::TTableReader(fb::TFbConnection& ADatabase, fb::TFbTransaction& ATransaction,
                           const std::string& ATable, const std::vector<TSyncColumn>& AColumns,
                           const std::string& AOrderBy)
    : FColumns(AColumns), FLongOf(AColumns.size(), -1) {
  // BLOBs cost round trips of their own, each way: those that fit travel inline as text in the
  // row; only the longer ones come as BLOBs, after the other columns.
  std::vector<std::string> items, longBlobs;
  for (size_t i = 0; i < AColumns.size(); ++i) {
    const TSyncColumn& column = AColumns[i];
    const std::string name = QuoteIdentifier(column.Name);
    if (!column.Blob) {
      items.push_back(name);
      continue;
    }
    items.push_back(Format(
        "IIF(OCTET_LENGTH(%s) <= %d, CAST(%s AS VARCHAR(%d) CHARACTER SET %s), NULL)", name.c_str(),
        column.InlineWidth, name.c_str(), column.InlineWidth, column.CharSetName.c_str()));
    // Long-value columns sit after all of AColumns: for A (integer), B and C (BLOBs) the query is
    // A, B-inline, C-inline, B-long, C-long, and FLongOf is {-1, 3, 4}.
    FLongOf[i] = static_cast<int>(AColumns.size() + longBlobs.size());
    longBlobs.push_back(Format("IIF(OCTET_LENGTH(%s) > %d, %s, NULL)", name.c_str(),
                               column.InlineWidth, name.c_str()));
  }
  // Text comes in the column's own character set, so that its bytes come as stored and the
  // server converts them only where a target column's character set differs.
  std::map<int, std::pair<unsigned, unsigned>> charSets;
  for (size_t i = 0; i < AColumns.size(); ++i) {
    const TSyncColumn& column = AColumns[i];
    auto charSet = static_cast<unsigned>(column.CharSetId);
    if (column.Blob) {
      charSets[static_cast<int>(i)] = {
          charSet, static_cast<unsigned>(column.InlineWidth * column.BytesPerCharacter)};
      charSets[FLongOf[i]] = {charSet, 8};
    } else if (column.Text && column.CharSetId >= 0) {
      charSets[static_cast<int>(i)] = {charSet, column.Length};
    }
  }
  items.insert(items.end(), longBlobs.begin(), longBlobs.end());
  FCursor = std::make_unique<fb::TFbCursor>(ADatabase, ATransaction,
                                            "SELECT " + JoinItems(items) + " FROM " +
                                                QuoteIdentifier(ATable) +
                                                (AOrderBy.empty() ? "" : " ORDER BY " + AOrderBy),
                                            charSets);
}

TTableReader::~TTableReader() = default;

// Only the first FColumns.size() cursor columns; the long-value columns after them are left out.
std::vector<fb::TFbFieldType> TTableReader::Wire() const {
  return {FCursor->Columns().begin(),
          FCursor->Columns().begin() + static_cast<long>(FColumns.size())};
}

bool TTableReader::Read(TRowChunk& AChunk, size_t ABytes) {
  bool any = false;
  // The size is checked only between rows, so a row is never split and the last one may take the
  // chunk past ABytes.
  while (!FEnded && AChunk.Size() < ABytes) {
    if (!FCursor->Fetch()) {
      FEnded = true;
      break;
    }
    any = true;
    TRowBuilder row(AChunk.Open());
    for (size_t i = 0; i < FColumns.size(); ++i) {
      const int column = static_cast<int>(i);
      // A BLOB's inline column is NULL both for a NULL value and for one longer than its width;
      // the long column tells the two apart.
      if (!FCursor->IsNull(column))
        row.Value(FCursor->Bytes(column));
      else if (FLongOf[i] >= 0 && !FCursor->IsNull(FLongOf[i]))
        row.Value(FCursor->Blob(FLongOf[i]));
      else
        row.Null();
    }
    AChunk.Close();
  }
  // True whenever this call fetched a row, even if it then reached the end; the next call returns
  // false.
  return any;
}
