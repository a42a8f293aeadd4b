#include <algorithm>
#include <future>
#include <map>
#include <optional>

#include "EFirebirdError.h"
#include "EUpdaterError.h"
#include "TFbConnection.h"
#include "TFbTransaction.h"
#include "UDBStructureUpdater.h"
#include "catalog/TCatalogReader.h"
#include "compare/TypeRendering.h"
#include "sync/TTableRows.h"
#include "sync/TUpsertBatch.h"
#include "text/TextRules.h"

namespace {

// The bytes that identify a row by its keys.
std::string KeyOf(const TSyncRow& ARow, const std::vector<size_t>& AKeyColumns) {
  std::string key;
  for (size_t k : AKeyColumns) {
    const fb::TFbValue& value = ARow[k];
    std::string data = value.IsNull() ? std::string() : value.Data();
    key += (value.IsNull() ? 'N' : 'V') + std::to_string(data.size()) + ':' + data;
  }
  return key;
}

bool SameValue(const fb::TFbValue& A, const fb::TFbValue& B) {
  if (A.IsNull() || B.IsNull()) return A.IsNull() == B.IsNull();
  return A.Data() == B.Data();
}

// What the target holds of the master's rows: for each, whether its key is there and, if so,
// whether every column holds the same bytes.
enum class TRowState { New, Changed, Same };

// True when every column the sync copies has the same type in the target: then the target's
// values come in the same bytes as the master's, and rows can be compared byte for byte.
bool Comparable(const TTableRows& ADescription, const TRelation& ATargetTable, const TCatalog& ATargetCatalog) {
  for (const auto& column : ADescription.Columns) {
    const TColumn* target = ATargetTable.FindColumn(column.Name);
    const TDomain* domain = target ? ATargetCatalog.FindDomain(target->Domain) : nullptr;
    std::string targetType;
    try {
      if (domain) targetType = DataTypeText(ATargetCatalog, domain->Type, "");
    } catch (const EUpdaterError&) {
      // A type without a text: nothing to compare with.
    }
    if (!domain || !domain->ComputedSource.empty() || column.TypeText.empty() || targetType != column.TypeText)
      return false;
  }
  return true;
}

// The target's rows of the columns the sync copies, in the master's description; each BLOB
// inline up to the target's own longest value.
std::vector<TSyncRow> ReadTargetRows(fb::TFbConnection& ATarget, fb::TFbTransaction& ATransaction,
                                     const TTableRows& ADescription, const std::string& ATable) {
  std::vector<TSyncColumn> columns = ADescription.Columns;
  MeasureInlineBlobs(ATarget, ATransaction, ATable, columns);
  std::vector<TSyncRow> rows;
  ReadRows(ATarget, ATransaction, ATable, columns, {}, [&](TSyncRow&& row) { rows.push_back(std::move(row)); });
  return rows;
}

// The master's rows against the target's, matched by their keys' bytes.
std::vector<TRowState> CompareRows(const TTableRows& AMaster, const std::vector<TSyncRow>& ATarget) {
  std::vector<TRowState> states(AMaster.Rows.size(), TRowState::New);
  // The master's rows by key; a key the master holds twice is always written, in its order.
  std::map<std::string, size_t> byKey;
  for (size_t i = 0; i < AMaster.Rows.size(); ++i) {
    auto [it, added] = byKey.emplace(KeyOf(AMaster.Rows[i], AMaster.KeyColumns), i);
    if (!added) states[i] = states[it->second] = TRowState::Changed;
  }
  std::vector<bool> duplicate(AMaster.Rows.size(), false);
  for (size_t i = 0; i < states.size(); ++i) duplicate[i] = states[i] == TRowState::Changed;
  for (const auto& row : ATarget) {
    auto found = byKey.find(KeyOf(row, AMaster.KeyColumns));
    if (found == byKey.end() || duplicate[found->second]) continue;
    const TSyncRow& master = AMaster.Rows[found->second];
    bool same = true;
    for (size_t c = 0; c < master.size() && same; ++c) same = SameValue(master[c], row[c]);
    TRowState& state = states[found->second];
    // A key the target holds twice is the same only when every one of its rows is.
    if (state == TRowState::New)
      state = same ? TRowState::Same : TRowState::Changed;
    else if (!same)
      state = TRowState::Changed;
  }
  return states;
}

}  // namespace

void TDBStructureUpdater::SyncData(TStrings* ATables) {
  if (!ATables || ATables->Count() == 0) {
    DoLog("Nenhuma tabela configurada para sincronizar dados.");
    return;
  }
  std::optional<TCatalog> target;
  for (int i = 0; i < ATables->Count() && !StopRequested(); ++i) {
    std::string entry = Trim(ATables->Get(i));
    if (entry.empty()) continue;
    TSyncEntry sync = ParseSyncEntry(entry);
    DoLog("Sincronizando tabela: " + sync.Table);
    DoStage(TUpdatePhase::Syncing, sync.Table, 0, 0);
    // The target's catalog has changed with the script: it is read once the sync starts.
    if (!target) target = ReadCatalog(*FTargetDB);
    SyncTable(entry, sync, *target);
  }
}

std::shared_ptr<const TTableRows> TDBStructureUpdater::MasterRows(
    const std::string& AEntry, const TSyncEntry& ASync,
    const std::function<void(const TTableRows&)>& AMeanwhile) {
  if (FReferenceData) {
    if (const TReferenceData::TEntry* read = FReferenceData->Find(AEntry)) {
      if (!read->Error.empty()) throw EUpdaterError(read->Error);
      AMeanwhile(*read->Rows);
      return read->Rows;
    }
  }
  if (!FMasterDB) throw EUpdaterError(Format("Tabela %s nao lida do master.", ASync.Table.c_str()));
  // The master's catalog does not change during a run: the one BuildScript read serves.
  if (!FMasterCatalog) FMasterCatalog = GivenOrReadMasterCatalog();
  // What the settings ask of the table is checked before anything is read.
  TTableRows description = DescribeTable(*FMasterCatalog, ASync.Table, ASync.Keys);
  // Each side's rows cost round trips on a link of their own: the master's are read on a
  // thread of their own while the target's are read here. Should AMeanwhile raise, the future's
  // destructor waits for the master's read, which borrows this engine's connection.
  std::future<TTableRows> master = std::async(std::launch::async, [this, description]() mutable {
    return ReadMasterRows(*FMasterDB, std::move(description));
  });
  AMeanwhile(description);
  return std::make_shared<TTableRows>(master.get());
}

void TDBStructureUpdater::SyncTable(const std::string& AEntry, const TSyncEntry& ASync, const TCatalog& ATarget) {
  const TRelation* targetTable = ATarget.FindRelation(
      ResolveSettingsName(ASync.Table, [&](const std::string& n) { return ATarget.FindRelation(n) != nullptr; }));
  if (!targetTable) {
    DoLog("Sincronizacao ignorada; tabela nao existe no destino: " + ASync.Table);
    return;
  }
  const std::string& tableName = ASync.Table;

  // A transaction still active on the way out (an error) is rolled back.
  fb::TFbTransaction transaction;
  ConfigureTransaction(transaction, FTargetDB);
  transaction.StartTransaction();
  // Only what the target lacks or holds otherwise is written: an identical row costs no write
  // and leaves no record version behind. The target's rows are read while the master's are.
  std::vector<TSyncRow> targetRows;
  bool comparable = false;
  std::shared_ptr<const TTableRows> master =
      MasterRows(AEntry, ASync, [&](const TTableRows& ADescription) {
        comparable = Comparable(ADescription, *targetTable, ATarget);
        if (comparable)
          targetRows = ReadTargetRows(*FTargetDB, transaction, ADescription, targetTable->Name);
      });
  const TTableRows& rows = *master;
  const int total = static_cast<int>(rows.Rows.size());
  std::vector<TRowState> states =
      comparable ? CompareRows(rows, targetRows) : std::vector<TRowState>(rows.Rows.size(), TRowState::Changed);
  targetRows.clear();
  int fresh = 0, changed = 0, same = 0;
  for (TRowState state : states) (state == TRowState::New ? fresh : state == TRowState::Changed ? changed : same)++;

  std::vector<std::string> names, types;
  for (const auto& column : rows.Columns) {
    names.push_back(column.Name);
    // An inline BLOB goes into the block as text, which the server makes a BLOB of the target
    // column's character set.
    types.push_back(column.Blob ? Format("VARCHAR(%d) CHARACTER SET %s", column.InlineWidth, column.CharSetName.c_str())
                                : std::string());
  }
  std::optional<TUpsertBatch> upsert;
  if (fresh + changed > 0) upsert.emplace(*FTargetDB, transaction, targetTable->Name, names, rows.Keys, types);

  std::vector<TUpsertBatch::TRow> pending;
  int written = 0;
  auto named = [&](const fb::EFirebirdError& AError, const TUpsertBatch::TRow& ARow) {
    std::string key;
    for (size_t k : rows.KeyColumns) key += (key.empty() ? "" : ", ") + names[k] + "=" + ARow[k].AsString();
    return fb::EFirebirdError(Format("%s (tabela %s, registro %s)", AError.what(), tableName.c_str(), key.c_str()),
                              AError.Code());
  };
  auto counted = [&](int ARows) {
    written += ARows;
    DoStage(TUpdatePhase::Syncing, tableName, same + written, total);
    if (written % 100 == 0) {
      transaction.CommitRetaining();
      DoLog(Format("%s: %d registro(s) sincronizado(s)...", tableName.c_str(), written));
    }
  };
  auto flush = [&] {
    if (pending.empty()) return;
    try {
      upsert->Write(pending);
    } catch (const fb::EFirebirdError& error) {
      // The batch left nothing behind; its rows go again one by one to name the one refused.
      for (const auto& row : pending) {
        try {
          upsert->WriteOne(row);
        } catch (const fb::EFirebirdError& rowError) {
          throw named(rowError, row);
        }
      }
      throw;
    }
    int count = static_cast<int>(pending.size());
    pending.clear();
    counted(count);
  };
  DoStage(TUpdatePhase::Syncing, tableName, same, total);
  for (size_t r = 0; r < rows.Rows.size(); ++r) {
    if (states[r] == TRowState::Same) continue;
    // A batch is a statement: the stop request is looked at between them.
    if (pending.empty() && StopRequested()) break;
    TUpsertBatch::TRow row = rows.Rows[r];
    bool longBlob = !upsert->UsesBlocks();
    for (size_t c = 0; c < rows.Columns.size(); ++c)
      longBlob = longBlob || (rows.Columns[c].Blob && row[c].SqlType() == fb::TFbValue::kBlob);
    if (longBlob) {
      // A row the block cannot carry goes by itself, its BLOBs as BLOBs.
      flush();
      for (size_t c = 0; c < rows.Columns.size(); ++c) {
        const TSyncColumn& column = rows.Columns[c];
        fb::TFbValue& value = row[c];
        if (column.Blob && !value.IsNull() && value.SqlType() != fb::TFbValue::kBlob)
          value = fb::TFbValue::FromRaw(fb::TFbValue::kBlob, column.SubType, 0, 8,
                                        static_cast<unsigned>(column.CharSetId), value.Data());
      }
      try {
        upsert->WriteSingle(row);
      } catch (const fb::EFirebirdError& error) {
        throw named(error, row);
      }
      counted(1);
      continue;
    }
    pending.push_back(std::move(row));
    // Batches end where the commits every 100 written rows fall.
    if (static_cast<int>(pending.size()) == std::min(upsert->RowsPerBatch(), 100 - written % 100)) flush();
  }
  flush();
  transaction.Commit();
  if (written < fresh + changed) {
    DoLog(Format("%s: interrompida apos %d de %d registro(s) a gravar.", tableName.c_str(), written, fresh + changed));
    return;
  }
  DoLog(Format("%s: %d registro(s) sincronizado(s).", tableName.c_str(), total));
  DoLog(Format("%s: %d novo(s), %d alterado(s), %d igual(is)", tableName.c_str(), fresh, changed, same));
}
