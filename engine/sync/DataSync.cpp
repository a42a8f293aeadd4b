#include "EUpdaterError.h"
#include "TFbConnection.h"
#include "TFbStatement.h"
#include "TFbTransaction.h"
#include "UDBStructureUpdater.h"
#include "text/TextRules.h"

void TDBStructureUpdater::SyncData(TStrings* ATables) {
  if (!ATables || ATables->Count() == 0) {
    DoLog("Nenhuma tabela configurada para sincronizar dados.");
    return;
  }
  for (int i = 0; i < ATables->Count(); ++i) {
    std::string entry = Trim(ATables->Get(i));
    if (entry.empty()) continue;
    std::string table = entry;
    std::string keyText;
    if (size_t eq = entry.find('='); eq != std::string::npos) {
      table = Trim(entry.substr(0, eq));
      keyText = Trim(entry.substr(eq + 1));
    }
    TStringList keys;
    for (const auto& key : SplitCommaText(keyText)) keys.Add(key);
    DoLog("Sincronizando tabela: " + table);
    SyncTable(table, keys);
  }
}

void TDBStructureUpdater::SyncTable(const std::string& ATableName, const TStrings& AKeys) {
  if (!TableExists(FTargetDB, ATableName)) {
    DoLog("Sincronizacao ignorada; tabela nao existe no destino: " + ATableName);
    return;
  }
  TStringList fields;
  LoadMasterFields(ATableName, fields);
  TStringList keys;
  for (int i = 0; i < AKeys.Count(); ++i) keys.Add(AKeys.Get(i));
  if (keys.Count() == 0) LoadPrimaryKeyFields(FMasterDB, ATableName, keys);
  if (keys.Count() == 0)
    throw EUpdaterError(Format("Tabela %s nao tem chave primaria.", ATableName.c_str()));

  std::string params;
  for (int i = 0; i < fields.Count(); ++i) params += (i ? ", :" : ":") + fields.Get(i);
  const std::string table = NormalizeName(ATableName);
  const std::string columns = JoinNames(fields);

  // Declared so that they are released upsert first and master transaction last; a
  // transaction still active on the way out (an error) is rolled back, target first.
  fb::TFbTransaction masterTransaction;
  fb::TFbTransaction targetTransaction;
  fb::TFbStatement select;
  fb::TFbStatement upsert;
  ConfigureTransaction(masterTransaction, FMasterDB);
  ConfigureTransaction(targetTransaction, FTargetDB);
  select.SetDatabase(FMasterDB);
  select.SetTransaction(&masterTransaction);
  select.SetSQL("SELECT " + columns + " FROM " + table);
  upsert.SetDatabase(FTargetDB);
  upsert.SetTransaction(&targetTransaction);
  upsert.SetSQL(Format("UPDATE OR INSERT INTO %s (%s) VALUES (%s) MATCHING (%s)", table.c_str(),
                       columns.c_str(), params.c_str(), JoinNames(keys).c_str()));
  masterTransaction.StartTransaction();
  targetTransaction.StartTransaction();

  select.ExecQuery();
  std::int32_t count = 0;
  for (; !select.Eof(); select.Next()) {
    upsert.Close();
    for (int i = 0; i < fields.Count(); ++i)
      upsert.SetParam(fields.Get(i), select.FieldByName(fields.Get(i)));
    upsert.ExecQuery();
    if (++count % 100 == 0) {
      targetTransaction.CommitRetaining();
      DoLog(Format("%s: %d registro(s) sincronizado(s)...", ATableName.c_str(), count));
    }
  }
  targetTransaction.Commit();
  select.Close();
  masterTransaction.Commit();
  DoLog(Format("%s: %d registro(s) sincronizado(s).", ATableName.c_str(), count));
}
