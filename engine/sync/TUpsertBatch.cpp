#include "sync/TUpsertBatch.h"

#include "EFirebirdError.h"
#include "TFbConnection.h"
#include "TFbTransaction.h"
#include "script/SqlNames.h"

namespace {

// The server takes statements and messages of up to 64 KB; a margin stays for the block's
// own words.
constexpr size_t kMessageBudget = 60000;
constexpr size_t kTextBudget = 60000;
constexpr int kBatchSizes[] = {100, 50, 25, 20, 10, 5, 4, 2, 1};

}  // namespace

TUpsertBatch::TUpsertBatch(fb::TFbConnection& ATarget, fb::TFbTransaction& ATransaction,
                           const std::string& ATable, const std::vector<std::string>& AColumns,
                           const std::vector<std::string>& AKeys)
    : FTarget(ATarget), FTransaction(ATransaction), FTable(ATable), FColumns(AColumns) {
  std::string markers;
  for (size_t i = 0; i < AColumns.size(); ++i) markers += i ? ", ?" : "?";
  FHead = "UPDATE OR INSERT INTO " + QuoteIdentifier(ATable) + " (" + QuoteIdentifiers(AColumns) +
          ") VALUES (";
  FTail = ") MATCHING (" + QuoteIdentifiers(AKeys) + ")";
  FUpsert = FHead + markers + FTail;
  FSingle.SetDatabase(&FTarget);
  FSingle.SetTransaction(&FTransaction);
  FSingle.SetParamCheck(false);
  FSingle.SetSQL(FUpsert);

  // How many rows fit a block: the one-row message and text tell.
  size_t rowMessage = std::max<size_t>(1, FSingle.InputMessageLength());
  size_t rowText = FUpsert.size() + 40 * AColumns.size() + 64;
  int rows = 1;
  for (int size : kBatchSizes) {
    if (static_cast<size_t>(size) * rowMessage <= kMessageBudget &&
        static_cast<size_t>(size) * rowText <= kTextBudget) {
      rows = size;
      break;
    }
  }
  FRowsPerBatch = rows;
  if (FRowsPerBatch > 1) {
    try {
      BlockFor(FRowsPerBatch).InputMessageLength();
    } catch (const fb::EFirebirdError&) {
      // A column the block cannot declare (an array): the table goes one row at a time.
      FRowsPerBatch = 1;
      FBlocks.clear();
    }
  }
}

TUpsertBatch::~TUpsertBatch() = default;

fb::TFbStatement& TUpsertBatch::BlockFor(int ARows) {
  for (auto& [rows, statement] : FBlocks)
    if (rows == ARows) return *statement;
  std::string declarations, body;
  const std::string table = QuoteIdentifier(FTable);
  for (int row = 0; row < ARows; ++row) {
    std::string values;
    for (size_t c = 0; c < FColumns.size(); ++c) {
      std::string name = "P" + std::to_string(row * static_cast<int>(FColumns.size()) + static_cast<int>(c));
      if (!declarations.empty()) declarations += ", ";
      declarations += name + " TYPE OF COLUMN " + table + "." + QuoteIdentifier(FColumns[c]) + " = ?";
      values += (c ? ", :" : ":") + name;
    }
    body += FHead + values + FTail + ";\n";
  }
  auto statement = std::make_unique<fb::TFbStatement>();
  statement->SetDatabase(&FTarget);
  statement->SetTransaction(&FTransaction);
  statement->SetParamCheck(false);
  statement->SetSQL("EXECUTE BLOCK (" + declarations + ") AS BEGIN\n" + body + "END");
  FBlocks.emplace_back(ARows, std::move(statement));
  return *FBlocks.back().second;
}

void TUpsertBatch::Bind(fb::TFbStatement& AStatement, const std::vector<TRow>& ARows) {
  int index = 0;
  for (const auto& row : ARows)
    for (const auto& value : row) AStatement.SetParamAt(index++, value);
}

void TUpsertBatch::Write(const std::vector<TRow>& ARows) {
  if (ARows.empty()) return;
  if (ARows.size() == 1) {
    WriteOne(ARows.front());
    return;
  }
  fb::TFbStatement& block = BlockFor(static_cast<int>(ARows.size()));
  Bind(block, ARows);
  block.ExecQuery();
}

void TUpsertBatch::WriteOne(const TRow& ARow) {
  Bind(FSingle, {ARow});
  FSingle.ExecQuery();
}
