#include "sync/TRowWriter.h"

#include "EFirebirdError.h"
#include "TFbValue.h"
#include "compare/SqlText.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

namespace {

// The server takes statements and messages of up to 64 KB; a margin stays for the block's own
// words. The server counts the relations a block's statements name, 255 at most: an INSERT
// names its table once, an UPDATE OR INSERT three times.
constexpr size_t kMessageBudget = 60000;
constexpr size_t kTextBudget = 60000;
constexpr int kBatchSizes[] = {250, 200, 125, 100, 80, 50, 40, 25, 20, 10, 8, 5, 4, 2, 1};

size_t KindIndex(TRowWriter::TKind AKind) {
  return AKind == TRowWriter::TKind::Insert ? 0 : 1;
}

}  // namespace

TRowWriter::TRowWriter(fb::TFbConnection& ATarget, fb::TFbTransaction& ATransaction,
                       const std::string& ATable, const TSyncTable& AColumns,
                       std::function<std::string(const TRowFields&)> ADescribe)
    : FTarget(ATarget),
      FTransaction(ATransaction),
      FTable(ATable),
      FColumns(AColumns),
      FDescribe(std::move(ADescribe)) {
  std::vector<std::string> names;
  const std::string table = QuoteIdentifier(ATable);
  for (const TSyncColumn& column : AColumns.Columns) {
    names.push_back(column.Name);
    FWireTypes.push_back(column.Wire);
    // An inline BLOB goes into the block as text, which the server makes a BLOB of the target
    // column's character set.
    FDeclaredTypes.push_back(
        column.Blob
            ? Format("VARCHAR(%d) CHARACTER SET %s", column.InlineWidth, column.CharSetName.c_str())
            : "TYPE OF COLUMN " + table + "." + QuoteIdentifier(column.Name));
  }
  const std::string columns = QuoteIdentifiers(names);
  FHead[0] = "INSERT INTO " + table + " (" + columns + ") VALUES (";
  FTail[0] = ")";
  FHead[1] = "UPDATE OR INSERT INTO " + table + " (" + columns + ") VALUES (";
  FTail[1] = ") MATCHING (" + QuoteIdentifiers(AColumns.Keys) + ")";
}

TRowWriter::~TRowWriter() = default;

int TRowWriter::BatchRows(TKind AKind) {
  const size_t k = KindIndex(AKind);
  if (FBatchRows[k] >= 0) return FBatchRows[k];
  // How many rows fit a block: the one-row message and text tell, and the server, which also
  // counts the relations a block's statements name, has the last word.
  size_t rowMessage = 0, rowText = FHead[k].size() + FTail[k].size() + 4;
  for (const auto& type : FWireTypes) rowMessage += type.Length + 8;
  for (const auto& declared : FDeclaredTypes) rowText += declared.size() + 24;
  FBatchRows[k] = 0;
  for (int size : kBatchSizes) {
    if (static_cast<size_t>(size) * rowMessage > kMessageBudget ||
        static_cast<size_t>(size) * rowText > kTextBudget)
      continue;
    try {
      BlockFor(AKind, size);
    } catch (const fb::EFirebirdError&) {
      // Too large for the server, or a column no block can declare (an array): smaller.
      continue;
    }
    FBatchRows[k] = size;
    break;
  }
  return FBatchRows[k];
}

fb::TFbWriteStatement& TRowWriter::BlockFor(TKind AKind, int ARows) {
  for (auto& block : FBlocks)
    if (block.Kind == AKind && block.Rows == ARows) return *block.Statement;
  const size_t k = KindIndex(AKind);
  const size_t columns = FColumns.Columns.size();
  std::string declarations, body;
  std::vector<fb::TFbFieldType> types;
  for (int r = 0; r < ARows; ++r) {
    std::string values;
    for (size_t c = 0; c < columns; ++c) {
      std::string name = "P" + std::to_string(static_cast<size_t>(r) * columns + c);
      declarations += (declarations.empty() ? "" : ", ") + name + " " + FDeclaredTypes[c] + " = ?";
      values += (c ? ", :" : ":") + name;
      types.push_back(FWireTypes[c]);
    }
    body += FHead[k] + values + FTail[k] + ";\n";
  }
  auto statement = std::make_unique<fb::TFbWriteStatement>(
      FTarget, FTransaction, "EXECUTE BLOCK (" + declarations + ") AS BEGIN\n" + body + "END");
  statement->SetParamTypes(types);
  FBlocks.push_back({AKind, ARows, std::move(statement)});
  return *FBlocks.back().Statement;
}

void TRowWriter::Add(TKind AKind, std::string_view ARow) {
  FFields.Parse(ARow);
  const int batch = BatchRows(AKind);
  bool single = batch == 0;
  for (size_t c = 0; c < FColumns.Columns.size() && !single; ++c) {
    const TSyncColumn& column = FColumns.Columns[c];
    // The block declares the column as text of InlineWidth characters: a value of as many bytes
    // surely fits.
    single = column.Blob && !FFields.IsNull(c) &&
             FFields.Value(c).size() > static_cast<size_t>(column.InlineWidth);
  }
  if (single) {
    WriteSingle(ARow);
    return;
  }
  const size_t k = KindIndex(AKind);
  if (FPending[k].size() <= FPendingCount[k]) FPending[k].emplace_back();
  FPending[k][FPendingCount[k]++].assign(ARow);
  if (static_cast<int>(FPendingCount[k]) == batch) WriteBatch(AKind);
}

void TRowWriter::Flush() {
  WriteBatch(TKind::Insert);
  WriteBatch(TKind::Upsert);
}

void TRowWriter::WriteBatch(TKind AKind) {
  const size_t k = KindIndex(AKind);
  const size_t count = FPendingCount[k];
  if (count == 0) return;
  // Whatever happens, the batch is no longer queued; its strings stay for the next one.
  FPendingCount[k] = 0;
  std::vector<std::string>& rows = FPending[k];
  rows.resize(count);
  try {
    WriteBlock(AKind, rows);
  } catch (const fb::EFirebirdError&) {
    // The block left nothing behind; its rows go again one by one to name the one refused.
    for (const auto& row : rows) {
      try {
        WriteBlock(AKind, {row});
      } catch (const fb::EFirebirdError& error) {
        RaiseFor(error, row);
      }
    }
    throw;
  }
}

void TRowWriter::WriteBlock(TKind AKind, const std::vector<std::string>& ARows) {
  fb::TFbWriteStatement& block = BlockFor(AKind, static_cast<int>(ARows.size()));
  const size_t columns = FColumns.Columns.size();
  unsigned param = 0;
  for (const auto& row : ARows) {
    FFields.Parse(row);
    for (size_t c = 0; c < columns; ++c, ++param)
      if (FFields.IsNull(c))
        block.SetNull(param);
      else
        block.SetBytes(param, FFields.Value(c));
  }
  block.Execute();
}

void TRowWriter::WriteSingle(std::string_view ARow) {
  if (!FSingle) {
    std::vector<fb::TFbFieldType> types;
    std::string markers;
    for (const TSyncColumn& column : FColumns.Columns) {
      markers += markers.empty() ? "?" : ", ?";
      types.push_back(column.Blob
                          ? fb::TFbFieldType{fb::TFbValue::kBlob, column.SubType, 0, 8,
                                             static_cast<unsigned>(std::max(column.CharSetId, 0))}
                          : column.Wire);
    }
    FSingle = std::make_unique<fb::TFbWriteStatement>(FTarget, FTransaction,
                                                      FHead[1] + markers + FTail[1]);
    FSingle->SetParamTypes(types);
  }
  FFields.Parse(ARow);
  try {
    for (size_t c = 0; c < FColumns.Columns.size(); ++c) {
      auto param = static_cast<unsigned>(c);
      if (FFields.IsNull(c))
        FSingle->SetNull(param);
      else if (FColumns.Columns[c].Blob)
        FSingle->SetBlob(param, FFields.Value(c));
      else
        FSingle->SetBytes(param, FFields.Value(c));
    }
    FSingle->Execute();
  } catch (const fb::EFirebirdError& error) {
    RaiseFor(error, ARow);
  }
}

void TRowWriter::RaiseFor(const fb::EFirebirdError& AError, std::string_view ARow) const {
  TRowFields fields;
  fields.Parse(ARow);
  throw fb::EFirebirdError(Format("%s (tabela %s, registro %s)", AError.what(), FTable.c_str(),
                                  FDescribe(fields).c_str()),
                           AError.Code());
}
