/*
 * Writes rows into one target table with UPDATE OR INSERT ... MATCHING. It uses either an EXECUTE
 * BLOCK that carries several rows as typed parameters or the one-row statement FSingle. The
 * constructor builds the statement texts, prepares FSingle and keeps the first size in kBatchSizes
 * that fits both budgets and that the server accepts. BlockFor builds one block per row count and
 * caches it. Bind fills any statement in the same row-major order in which the block numbers its
 * parameters.
 */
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
                           const std::vector<std::string>& AKeys, const std::vector<std::string>& ATypes)
    : FTarget(ATarget), FTransaction(ATransaction), FTable(ATable), FColumns(AColumns), FTypes(ATypes) {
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

  // How many rows fit a block: the one-row message and text tell, and the server, which
  // also counts the relations a block's statements name (at most 256), has the last word.
  size_t rowMessage = std::max<size_t>(1, FSingle.InputMessageLength());
  // Rough share of the block text per row: the one-row statement, 40 characters of declaration per
  // column and 64 more. A 300-character statement over 10 columns gives 764, so 100 rows (76400)
  // exceed the budget and 50 rows (38200) are tried.
  size_t rowText = FUpsert.size() + 40 * AColumns.size() + 64;
  for (int size : kBatchSizes) {
    if (static_cast<size_t>(size) * rowMessage > kMessageBudget ||
        static_cast<size_t>(size) * rowText > kTextBudget)
      continue;
    try {
      BlockFor(size).InputMessageLength();
    } catch (const fb::EFirebirdError&) {
      // Too large for the server, or a column no block can declare (an array): smaller.
      FBlocks.clear();
      continue;
    }
    FRowsPerBatch = size;
    FBlocksWork = true;
    break;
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
      // Parameters are numbered across the whole block, row by row. With 3 columns, row 1 column 2
      // is P5, the same position Bind gives that value.
      std::string name = "P" + std::to_string(row * static_cast<int>(FColumns.size()) + static_cast<int>(c));
      if (!declarations.empty()) declarations += ", ";
      std::string type = c < FTypes.size() && !FTypes[c].empty()
                             ? FTypes[c]
                             : "TYPE OF COLUMN " + table + "." + QuoteIdentifier(FColumns[c]);
      declarations += name + " " + type + " = ?";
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
  // A batch shorter than RowsPerBatch, such as the last one, gets a block of its own size, built
  // once and then reused from FBlocks.
  fb::TFbStatement& statement = FBlocksWork ? BlockFor(static_cast<int>(ARows.size())) : FSingle;
  Bind(statement, ARows);
  statement.ExecQuery();
}

void TUpsertBatch::WriteOne(const TRow& ARow) { Write({ARow}); }

void TUpsertBatch::WriteSingle(const TRow& ARow) {
  Bind(FSingle, {ARow});
  FSingle.ExecQuery();
}
