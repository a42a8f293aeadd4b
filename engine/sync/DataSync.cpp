#include <atomic>
#include <chrono>
#include <optional>

#include "EFirebirdError.h"
#include "EUpdaterError.h"
#include "TFbConnection.h"
#include "TFbTransaction.h"
#include "UDBStructureUpdater.h"
#include "catalog/TCatalogReader.h"
#include "compare/TypeRendering.h"
#include "sync/TKeyOrder.h"
#include "sync/TMasterRows.h"
#include "sync/TReferenceData.h"
#include "sync/TRowMerge.h"
#include "sync/TRowWriter.h"
#include "sync/TTableReader.h"
#include "text/TextRules.h"

namespace {

// A table of at least this many rows logs how far it has come every tenth of them.
constexpr long long kLoggedProgressRows = 100000;

// True when every column the sync copies has the same type in the target: then the target's
// values come in the same bytes as the master's, and rows can be compared byte for byte.
bool Comparable(const TSyncTable& ADescription, const TRelation& ATargetTable,
                const TCatalog& ATargetCatalog) {
  for (const auto& column : ADescription.Columns) {
    const TColumn* target = ATargetTable.FindColumn(column.Name);
    const TDomain* domain = target ? ATargetCatalog.FindDomain(target->Domain) : nullptr;
    std::string targetType;
    try {
      if (domain) targetType = DataTypeText(ATargetCatalog, domain->Type, "");
    } catch (const EUpdaterError&) {
      // A type without a text: nothing to compare with.
    }
    if (!domain || !domain->ComputedSource.empty() || column.TypeText.empty() ||
        targetType != column.TypeText)
      return false;
  }
  return true;
}

// The master's rows of one table and where they come from: read now from the master, on a
// thread of their own, or from the spool a fleet run read them into.
struct TMasterSide {
  TSyncTable Table;
  std::shared_ptr<std::atomic<long long>> Total = std::make_shared<std::atomic<long long>>(-1);
  std::unique_ptr<TRowStream> Rows;
};

// The target's rows of the columns the sync copies, in the master's description and key order,
// read in a snapshot of their own; each BLOB inline up to the target's own longest value. They
// are read on the thread that writes: the one attachment serves one thread at a time (a BLOB
// written while another thread fetched on the same attachment was seen to arrive mangled).
class TTargetSide {
 public:
  TTargetSide(fb::TFbConnection& ATarget, const TSyncTable& ADescription,
              const std::string& ATable) {
    FTransaction.SetDefaultDatabase(&ATarget);
    FTransaction.Params() = {"read", "concurrency", "nowait"};
    FTransaction.StartTransaction();
    std::vector<TSyncColumn> columns = ADescription.Columns;
    MeasureInlineBlobs(ATarget, FTransaction, ATable, columns);
    FReader = std::make_unique<TTableReader>(ATarget, FTransaction, ATable, columns,
                                             TKeyOrder::OrderBy(ADescription));
    FRows = std::make_unique<TChunkRows>(
        [this](TRowChunk& AChunk) { return FReader->Read(AChunk, kChunkBytes); });
  }
  TRowStream& Rows() { return *FRows; }

 private:
  fb::TFbTransaction FTransaction;  // declared first: it ends after the query
  std::unique_ptr<TTableReader> FReader;
  std::unique_ptr<TRowStream> FRows;
};

}  // namespace

void TDBStructureUpdater::SyncData(TStrings* ATables) {
  FSyncWarnings.clear();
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

const TCatalog& TDBStructureUpdater::MasterCatalog() {
  // The master's catalog does not change during a run: the one BuildScript read serves.
  if (!FMasterCatalog) FMasterCatalog = GivenOrReadMasterCatalog();
  return *FMasterCatalog;
}

bool TDBStructureUpdater::MasterHasTable(const std::string& AEntry, const TSyncEntry& ASync) {
  if (FReferenceData)
    if (const TReferenceData::TEntry* read = FReferenceData->Find(AEntry)) return !read->Absent;
  if (!FMasterDB) throw EUpdaterError(Format("Tabela %s nao lida do master.", ASync.Table.c_str()));
  const TCatalog& catalog = MasterCatalog();
  return catalog.FindRelation(ResolveSettingsName(ASync.Table, [&](const std::string& n) {
    return catalog.FindRelation(n) != nullptr;
  })) != nullptr;
}

TSyncTable TDBStructureUpdater::MasterTable(const std::string& AEntry, const TSyncEntry& ASync) {
  if (FReferenceData) {
    if (const TReferenceData::TEntry* read = FReferenceData->Find(AEntry)) {
      if (!read->Error.empty()) throw EUpdaterError(read->Error);
      return *read->Table;
    }
  }
  return *DescribeTable(MasterCatalog(), ASync.Table, ASync.Keys);
}

void TDBStructureUpdater::SyncTable(const std::string& AEntry, const TSyncEntry& ASync,
                                    const TCatalog& ATarget) {
  const std::string& tableName = ASync.Table;
  if (!MasterHasTable(AEntry, ASync)) {
    FSyncWarnings.push_back("Sincronizacao ignorada; tabela nao existe no master: " + tableName);
    DoLog("AVISO: " + FSyncWarnings.back());
    return;
  }
  const TRelation* targetTable = ATarget.FindRelation(ResolveSettingsName(
      ASync.Table, [&](const std::string& n) { return ATarget.FindRelation(n) != nullptr; }));
  if (!targetTable) {
    DoLog("Sincronizacao ignorada; tabela nao existe no destino: " + tableName);
    return;
  }
  // What the settings ask of the table is checked before anything is read.
  TMasterSide master;
  master.Table = MasterTable(AEntry, ASync);
  for (const auto& key : master.Table.Keys)
    if (!targetTable->FindColumn(key))
      throw EUpdaterError(Format("Tabela %s nao tem a coluna-chave \"%s\" no destino.",
                                 tableName.c_str(), key.c_str()));

  // The master's rows: from the spool a fleet run read them into, or read now from the master on
  // a thread of their own while the target's are read and written here.
  const TReferenceData::TEntry* spooled = FReferenceData ? FReferenceData->Find(AEntry) : nullptr;
  if (spooled) {
    master.Total->store(spooled->Rows->Rows());
    master.Rows = spooled->Rows->Reader();
  } else {
    auto rows = std::make_shared<TMasterRows>(*FMasterDB, master.Table);
    master.Rows = std::make_unique<TBackgroundRows>(
        [rows, total = master.Total](const TBackgroundRows::THandOn& AHandOn) {
          total->store(rows->Count());
          TRowChunk chunk;
          while (rows->Read(chunk, kChunkBytes) && AHandOn(chunk)) {
          }
        });
  }
  const TSyncTable& table = master.Table;
  TKeyOrder order(table);

  // Only what the target lacks or holds otherwise is written: an identical row costs no write
  // and leaves no record version behind.
  const bool comparable = Comparable(table, *targetTable, ATarget);
  std::optional<TTargetSide> targetRows;
  if (comparable) targetRows.emplace(*FTargetDB, table, targetTable->Name);

  // A transaction still active on the way out (an error) is rolled back.
  fb::TFbTransaction transaction;
  ConfigureTransaction(transaction, FTargetDB);
  transaction.StartTransaction();
  std::optional<TRowWriter> writer;
  auto openWriter = [&]() -> TRowWriter& {
    if (!writer)
      writer.emplace(*FTargetDB, transaction, targetTable->Name, table,
                     [&order](const TRowFields& ARow) { return order.Describe(ARow); });
    return *writer;
  };

  TRowMerge::TEvents events;
  events.StopRequested = [this] { return StopRequested(); };
  events.OnCommitted = [&](long long AWritten) {
    DoLog(Format("%s: %lld registro(s) sincronizado(s)...", tableName.c_str(), AWritten));
  };
  // The status line follows every step; the log, on a long table, every tenth.
  long long nextLogged = -1;
  events.OnProgress = [&](const TMergeCounts& ACounts) {
    const long long total = master.Total->load();
    DoStage(TUpdatePhase::Syncing, tableName, static_cast<int>(ACounts.Done),
            static_cast<int>(std::max(total, 0LL)));
    if (total < kLoggedProgressRows) return;
    const long long step = total / 10;
    if (nextLogged < 0) nextLogged = step;
    if (ACounts.Done < nextLogged || ACounts.Done >= total) return;
    DoLog(Format("%s: %lld de %lld registro(s) comparado(s)...", tableName.c_str(), ACounts.Done,
                 total));
    nextLogged = (ACounts.Done / step + 1) * step;
  };
  // When the target tells its keys apart exactly as the merge does, a key the merge finds
  // missing goes in with a plain INSERT.
  auto bytewise = [&](const std::string& AColumn) {
    const TColumn* column = targetTable->FindColumn(AColumn);
    const TDomain* domain = column ? ATarget.FindDomain(column->Domain) : nullptr;
    int collation = column && column->CollationId >= 0 ? column->CollationId
                                                       : (domain ? domain->Type.CollationId : -1);
    return collation <= 0;
  };
  TRowMerge merge(table, order, openWriter, transaction, FSyncCommitRows,
                  comparable && order.Exact(bytewise), events);
  TMergeCounts counts = merge.Run(*master.Rows, targetRows ? &targetRows->Rows() : nullptr);
  transaction.Commit();
  const long long written = counts.Fresh + counts.Changed;
  if (counts.Stopped) {
    DoLog(Format(
        "%s: interrompida apos %lld registro(s) gravado(s); %lld de %lld registro(s) do "
        "master percorrido(s).",
        tableName.c_str(), written, counts.Done, std::max(master.Total->load(), counts.Done)));
    return;
  }
  DoLog(Format("%s: %lld registro(s) sincronizado(s).", tableName.c_str(), counts.Done));
  DoLog(Format("%s: %lld novo(s), %lld alterado(s), %lld igual(is)", tableName.c_str(),
               counts.Fresh, counts.Changed, counts.Same));
  if (counts.TargetOnly > 0)
    DoLog(Format("%s: %lld registro(s) somente no destino, mantido(s).", tableName.c_str(),
                 counts.TargetOnly));
}
