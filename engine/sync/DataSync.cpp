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
template <class T, class Find>
std::string Resolve(const std::string& AName, Find AFind) {
  if (AFind(AName)) return AName;
  if (AFind(UpperCase(AName))) return UpperCase(AName);
  return AName;
}

const TRelation* FindRelation(const TCatalog& ACatalog, const std::string& AName) {
  return ACatalog.FindRelation(Resolve<TRelation>(AName, [&](const std::string& n) {
    return ACatalog.FindRelation(n) != nullptr;
  }));
}

bool IsText(const TFieldType& AType) { return AType.Type == 14 || AType.Type == 37; }
bool IsTextBlob(const TFieldType& AType) { return AType.Type == 261 && AType.SubType == 1; }

}  // namespace

void TDBStructureUpdater::SyncData(TStrings* ATables) {
  if (!ATables || ATables->Count() == 0) {
    DoLog("Nenhuma tabela configurada para sincronizar dados.");
    return;
  }
  std::optional<TCatalog> target;
  for (int i = 0; i < ATables->Count(); ++i) {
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
    // The master's catalog does not change during a run; the target's has, with the script.
    if (!FMasterCatalog) FMasterCatalog = std::make_unique<TCatalog>(ReadCatalog(*FMasterDB));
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
    keys.push_back(masterTable ? Resolve<TColumn>(key, [&](const std::string& n) {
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
  fb::TFbStatement select;
  select.SetDatabase(FMasterDB);
  select.SetTransaction(&masterTransaction);
  select.SetParamCheck(false);
  select.SetSQL("SELECT " + QuoteIdentifiers(names) + " FROM " + QuoteIdentifier(masterTable->Name));
  // Text comes in the column's own character set: the target gets the stored bytes, and the
  // server converts them only where the target column's character set differs. A text BLOB
  // is read already in the target column's character set and written as plain bytes, since
  // the server would not convert a BLOB the client wrote.
  std::vector<std::string> types(columns.size());
  std::vector<bool> textBlobs(columns.size(), false);
  for (size_t i = 0; i < columns.size(); ++i) {
    const TDomain* domain = AMaster.FindDomain(columns[i]->Domain);
    if (!domain || domain->Type.CharSetId < 0) continue;
    if (IsText(domain->Type)) {
      select.SetOutputCharSet(static_cast<int>(i), static_cast<unsigned>(domain->Type.CharSetId),
                              static_cast<unsigned>(domain->Type.Length));
    } else if (IsTextBlob(domain->Type)) {
      const TColumn* targetColumn = targetTable->FindColumn(columns[i]->Name);
      const TDomain* targetDomain = targetColumn ? ATarget.FindDomain(targetColumn->Domain) : nullptr;
      int charSet = targetDomain && IsTextBlob(targetDomain->Type) && targetDomain->Type.CharSetId >= 0
                        ? targetDomain->Type.CharSetId
                        : domain->Type.CharSetId;
      select.SetOutputCharSet(static_cast<int>(i), static_cast<unsigned>(charSet), 8);
      types[i] = "BLOB SUB_TYPE TEXT CHARACTER SET NONE";
      textBlobs[i] = true;
    }
  }
  TUpsertBatch upsert(*FTargetDB, targetTransaction, targetTable->Name, names, keys, types);

  std::vector<TUpsertBatch::TRow> pending;
  std::int32_t count = 0;
  auto flush = [&] {
    try {
      upsert.Write(pending);
    } catch (const fb::EFirebirdError& error) {
      // The batch left nothing behind; its rows go again one by one to name the one refused.
      for (const auto& row : pending) {
        try {
          upsert.WriteOne(row);
        } catch (const fb::EFirebirdError& rowError) {
          std::string key;
          for (size_t k : keyColumns)
            key += (key.empty() ? "" : ", ") + names[k] + "=" + row[k].AsString();
          throw fb::EFirebirdError(Format("%s (tabela %s, registro %s)", rowError.what(),
                                          ATableName.c_str(), key.c_str()),
                                   rowError.Code());
        }
      }
      throw;
    }
    count += static_cast<std::int32_t>(pending.size());
    pending.clear();
    if (count % 100 == 0) {
      targetTransaction.CommitRetaining();
      DoLog(Format("%s: %d registro(s) sincronizado(s)...", ATableName.c_str(), count));
    }
  };
  for (select.ExecQuery(); !select.Eof(); select.Next()) {
    TUpsertBatch::TRow row;
    row.reserve(columns.size());
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
      const fb::TFbValue& value = select.Field(i);
      row.push_back(textBlobs[static_cast<size_t>(i)] && !value.IsNull()
                        ? fb::TFbValue::FromRaw(fb::TFbValue::kBlob, 1, 0, 8, 0, value.Data())
                        : value);
    }
    pending.push_back(std::move(row));
    if (static_cast<int>(pending.size()) == upsert.RowsPerBatch()) flush();
  }
  if (!pending.empty()) flush();
  targetTransaction.Commit();
  select.Close();
  masterTransaction.Commit();
  DoLog(Format("%s: %d registro(s) sincronizado(s).", ATableName.c_str(), count));
}
