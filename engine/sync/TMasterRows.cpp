/*
 * Opens the master's side of one table's sync. A read-only snapshot transaction is started, the
 * inline BLOB widths are measured in it, and then the key-ordered reader is made, whose wire types
 * are copied back into the table's columns.
 */
#include "sync/TMasterRows.h"

#include "EUpdaterError.h"
#include "compare/SqlText.h"
#include "text/TextRules.h"

TMasterRows::TMasterRows(fb::TFbConnection& AMaster, TSyncTable& ATable)
    : FMaster(AMaster), FTable(ATable.Table) {
  FTransaction.SetDefaultDatabase(&AMaster);
  // A concurrency transaction keeps one snapshot, so Count and the rows read agree.
  FTransaction.Params() = {"read", "concurrency", "nowait"};
  FTransaction.StartTransaction();
  MeasureInlineBlobs(AMaster, FTransaction, ATable.Table, ATable.Columns);
  FReader = std::make_unique<TTableReader>(AMaster, FTransaction, ATable.Table, ATable.Columns,
                                           TKeyOrder::OrderBy(ATable));
  std::vector<fb::TFbFieldType> wire = FReader->Wire();
  for (size_t i = 0; i < ATable.Columns.size(); ++i) ATable.Columns[i].Wire = wire[i];
}

TMasterRows::~TMasterRows() {
  // The cursor goes before its transaction.
  FReader.reset();
}

long long TMasterRows::Count() {
  return CountRows(FMaster, FTransaction, FTable);
}

void RaiseRepeatedKey(const TSyncTable& ATable, const TKeyOrder& AOrder, const TRowFields& ARow) {
  throw EUpdaterError(
      Format("Tabela %s: a chave (%s) nao identifica os registros; o master tem mais de um com %s.",
             ATable.Table.c_str(), JoinItems(ATable.Keys).c_str(), AOrder.Describe(ARow).c_str()));
}
