#include <algorithm>
#include <optional>

#include "EFirebirdError.h"
#include "EUpdaterError.h"
#include "TFbConnection.h"
#include "TFbStatement.h"
#include "TFbTransaction.h"
#include "UDBStructureUpdater.h"
#include "catalog/TCatalogReader.h"
#include "script/SqlNames.h"
#include "sync/TUpsertBatch.h"
#include "text/TextRules.h"

namespace {

// A name an operator wrote in the settings: the stored name it means, as SQL would read it
// unquoted (upper-cased), unless a relation or column holds it exactly as written.
template <class Find>
std::string Resolve(const std::string& AName, Find AFind) {
  if (AFind(AName)) return AName;
  if (AFind(UpperCase(AName))) return UpperCase(AName);
  return AName;
}

const TRelation* FindRelation(const TCatalog& ACatalog, const std::string& AName) {
  return ACatalog.FindRelation(Resolve(AName, [&](const std::string& n) {
    return ACatalog.FindRelation(n) != nullptr;
  }));
}

bool IsText(const TFieldType& AType) { return AType.Type == 14 || AType.Type == 37; }
bool IsTextBlob(const TFieldType& AType) { return AType.Type == 261 && AType.SubType == 1; }

// The longest BLOB that travels inline, in bytes.
constexpr int kInlineBlob = 8000;

// A BLOB column read as text where it fits: its text in the target column's character set
// (OCTETS for a binary BLOB), as wide as its longest value.
struct TInlineBlob {
  size_t Index;
  int SubType;
  int CharSetId;
  std::string CharSet;
  int BytesPerCharacter;
  int Width = 1;
};

std::vector<TInlineBlob> InlineBlobs(const std::vector<const TColumn*>& AColumns, const TCatalog& AMaster,
                                     const TRelation& ATargetTable, const TCatalog& ATarget) {
  std::vector<TInlineBlob> blobs;
  for (size_t i = 0; i < AColumns.size(); ++i) {
    const TDomain* domain = AMaster.FindDomain(AColumns[i]->Domain);
    if (!domain || domain->Type.Type != 261) continue;
    const TCatalog* catalog = &AMaster;
    int charSet = 1;  // OCTETS
    if (IsTextBlob(domain->Type)) {
      charSet = domain->Type.CharSetId >= 0 ? domain->Type.CharSetId : 0;
      const TColumn* targetColumn = ATargetTable.FindColumn(AColumns[i]->Name);
      const TDomain* targetDomain = targetColumn ? ATarget.FindDomain(targetColumn->Domain) : nullptr;
      if (targetDomain && IsTextBlob(targetDomain->Type) && targetDomain->Type.CharSetId >= 0) {
        charSet = targetDomain->Type.CharSetId;
        catalog = &ATarget;
      }
    }
    const TCharacterSet* found = catalog->FindCharacterSet(charSet);
    blobs.push_back({i, domain->Type.SubType, charSet, found ? found->Name : "OCTETS",
                     found ? std::max(1, found->BytesPerCharacter) : 1});
  }
  return blobs;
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
    std::string table = entry;
    std::string keyText;
    if (size_t eq = entry.find('='); eq != std::string::npos) {
      table = Trim(entry.substr(0, eq));
      keyText = Trim(entry.substr(eq + 1));
    }
    std::vector<std::string> keys = SplitCommaText(keyText);
    DoLog("Sincronizando tabela: " + table);
    DoStage(TUpdatePhase::Syncing, table, 0, 0);
    // The master's catalog does not change during a run; the target's has, with the script.
    if (!FMasterCatalog) FMasterCatalog = FGivenMasterCatalog ? FGivenMasterCatalog : std::make_shared<TCatalog>(ReadCatalog(*FMasterDB));
    if (!target) target = ReadCatalog(*FTargetDB);
    SyncTable(table, keys, *FMasterCatalog, *target);
  }
}

void TDBStructureUpdater::SyncTable(const std::string& ATableName, const std::vector<std::string>& AKeys,
                                    const TCatalog& AMaster, const TCatalog& ATarget) {
  const TRelation* targetTable = FindRelation(ATarget, ATableName);
  if (!targetTable) {
    DoLog("Sincronizacao ignorada; tabela nao existe no destino: " + ATableName);
    return;
  }
  const TRelation* masterTable = FindRelation(AMaster, ATableName);
  // The columns to copy: the master's, but those computed from the others.
  std::vector<const TColumn*> columns;
  if (masterTable)
    for (const auto& column : masterTable->Columns) {
      const TDomain* domain = AMaster.FindDomain(column.Domain);
      if (!domain || domain->ComputedSource.empty()) columns.push_back(&column);
    }
  std::vector<std::string> keys;
  for (const auto& key : AKeys)
    keys.push_back(masterTable ? Resolve(key, [&](const std::string& n) {
      return masterTable->FindColumn(n) != nullptr;
    })
                               : key);
  if (keys.empty() && masterTable) keys = AMaster.PrimaryKeyColumns(masterTable->Name);
  if (keys.empty()) throw EUpdaterError(Format("Tabela %s nao tem chave primaria.", ATableName.c_str()));
  if (columns.empty())
    throw EUpdaterError(Format("Tabela %s nao encontrada no master.", ATableName.c_str()));

  std::vector<std::string> names;
  std::vector<size_t> keyColumns;
  for (const auto* column : columns) {
    for (const auto& key : keys)
      if (key == column->Name) keyColumns.push_back(names.size());
    names.push_back(column->Name);
  }

  // Declared so that they are released statements first, then the target transaction and
  // the master's: a transaction still active on the way out (an error) is rolled back,
  // target first.
  fb::TFbTransaction masterTransaction;
  fb::TFbTransaction targetTransaction;
  ConfigureTransaction(masterTransaction, FMasterDB);
  ConfigureTransaction(targetTransaction, FTargetDB);
  masterTransaction.StartTransaction();
  targetTransaction.StartTransaction();

  // BLOBs cost round trips of their own, each way: those that fit travel inline as text,
  // read by the select and passed to the block as VARCHAR, which the server makes a BLOB.
  const std::string table = QuoteIdentifier(masterTable->Name);
  std::vector<TInlineBlob> blobs = InlineBlobs(columns, AMaster, *targetTable, ATarget);
  if (!blobs.empty()) {
    std::string lengths;
    for (const auto& blob : blobs)
      lengths += std::string(lengths.empty() ? "" : ", ") + "MAX(OCTET_LENGTH(" + QuoteIdentifier(names[blob.Index]) + "))";
    fb::TFbStatement longest;
    longest.SetDatabase(FMasterDB);
    longest.SetTransaction(&masterTransaction);
    longest.SetParamCheck(false);
    longest.SetSQL("SELECT " + lengths + " FROM " + table);
    longest.ExecQuery();
    for (size_t b = 0; b < blobs.size(); ++b)
      blobs[b].Width = std::clamp<int>(static_cast<int>(longest.Field(static_cast<int>(b)).AsInteger()), 1, kInlineBlob);
    longest.Close();
  }
  std::vector<std::string> items, types(columns.size());
  std::vector<int> blobOf(columns.size(), -1);
  for (size_t b = 0; b < blobs.size(); ++b) blobOf[blobs[b].Index] = static_cast<int>(b);
  for (size_t i = 0; i < columns.size(); ++i) {
    const std::string column = QuoteIdentifier(names[i]);
    if (blobOf[i] < 0) {
      items.push_back(column);
      continue;
    }
    const TInlineBlob& blob = blobs[static_cast<size_t>(blobOf[i])];
    const std::string type = Format("VARCHAR(%d) CHARACTER SET %s", blob.Width, blob.CharSet.c_str());
    items.push_back(Format("IIF(OCTET_LENGTH(%s) <= %d, CAST(%s AS %s), NULL)", column.c_str(), blob.Width,
                           column.c_str(), type.c_str()));
    types[i] = type;
  }
  // The BLOBs too long to come inline come as BLOBs, after the other columns.
  for (const auto& blob : blobs)
    items.push_back(Format("IIF(OCTET_LENGTH(%s) > %d, %s, NULL)", QuoteIdentifier(names[blob.Index]).c_str(),
                           blob.Width, QuoteIdentifier(names[blob.Index]).c_str()));
  fb::TFbStatement select;
  select.SetDatabase(FMasterDB);
  select.SetTransaction(&masterTransaction);
  select.SetParamCheck(false);
  std::string list;
  for (const auto& item : items) list += (list.empty() ? "" : ", ") + item;
  select.SetSQL("SELECT " + list + " FROM " + table);
  // Text comes in the column's own character set: the target gets the stored bytes, and the
  // server converts them only where the target column's character set differs. A BLOB's text
  // comes in the target column's, since the server would not convert a BLOB the client wrote.
  for (size_t i = 0; i < columns.size(); ++i) {
    const TDomain* domain = AMaster.FindDomain(columns[i]->Domain);
    if (blobOf[i] >= 0) {
      const TInlineBlob& blob = blobs[static_cast<size_t>(blobOf[i])];
      select.SetOutputCharSet(static_cast<int>(i), static_cast<unsigned>(blob.CharSetId),
                              static_cast<unsigned>(blob.Width * blob.BytesPerCharacter));
      select.SetOutputCharSet(static_cast<int>(columns.size() + static_cast<size_t>(blobOf[i])),
                              static_cast<unsigned>(blob.CharSetId), 8);
    } else if (domain && IsText(domain->Type) && domain->Type.CharSetId >= 0) {
      select.SetOutputCharSet(static_cast<int>(i), static_cast<unsigned>(domain->Type.CharSetId),
                              static_cast<unsigned>(domain->Type.Length));
    }
  }
  TUpsertBatch upsert(*FTargetDB, targetTransaction, targetTable->Name, names, keys, types);

  std::vector<TUpsertBatch::TRow> pending;
  std::int32_t count = 0;
  auto named = [&](const fb::EFirebirdError& AError, const TUpsertBatch::TRow& ARow) {
    std::string key;
    for (size_t k : keyColumns) key += (key.empty() ? "" : ", ") + names[k] + "=" + ARow[k].AsString();
    return fb::EFirebirdError(Format("%s (tabela %s, registro %s)", AError.what(), ATableName.c_str(), key.c_str()),
                              AError.Code());
  };
  auto counted = [&](int ARows) {
    count += ARows;
    if (count % 100 == 0) {
      targetTransaction.CommitRetaining();
      DoLog(Format("%s: %d registro(s) sincronizado(s)...", ATableName.c_str(), count));
    }
  };
  auto flush = [&] {
    if (pending.empty()) return;
    try {
      upsert.Write(pending);
    } catch (const fb::EFirebirdError& error) {
      // The batch left nothing behind; its rows go again one by one to name the one refused.
      for (const auto& row : pending) {
        try {
          upsert.WriteOne(row);
        } catch (const fb::EFirebirdError& rowError) {
          throw named(rowError, row);
        }
      }
      throw;
    }
    int rows = static_cast<int>(pending.size());
    pending.clear();
    counted(rows);
  };
  for (select.ExecQuery(); !select.Eof(); select.Next()) {
    TUpsertBatch::TRow row;
    row.reserve(columns.size());
    bool longBlob = !upsert.UsesBlocks();
    for (size_t i = 0; i < columns.size(); ++i) {
      if (blobOf[i] < 0) {
        row.push_back(select.Field(static_cast<int>(i)));
        continue;
      }
      const fb::TFbValue& inlined = select.Field(static_cast<int>(i));
      const fb::TFbValue& whole = select.Field(static_cast<int>(columns.size()) + blobOf[i]);
      longBlob = longBlob || !whole.IsNull();
      row.push_back(whole.IsNull() ? inlined : whole);
    }
    if (longBlob) {
      // A row the block cannot carry goes by itself, its BLOBs as BLOBs.
      flush();
      for (size_t b = 0; b < blobs.size(); ++b) {
        fb::TFbValue& value = row[blobs[b].Index];
        if (!value.IsNull() && value.SqlType() != fb::TFbValue::kBlob)
          value = fb::TFbValue::FromRaw(fb::TFbValue::kBlob, blobs[b].SubType, 0, 8,
                                        static_cast<unsigned>(blobs[b].CharSetId), value.Data());
      }
      try {
        upsert.WriteSingle(row);
      } catch (const fb::EFirebirdError& error) {
        throw named(error, row);
      }
      counted(1);
      continue;
    }
    pending.push_back(std::move(row));
    // Batches end where the commits every 100 rows fall.
    if (static_cast<int>(pending.size()) == std::min(upsert.RowsPerBatch(), 100 - count % 100)) flush();
  }
  flush();
  targetTransaction.Commit();
  select.Close();
  masterTransaction.Commit();
  DoLog(Format("%s: %d registro(s) sincronizado(s).", ATableName.c_str(), count));
}
