#include "TSettings.h"

#include "EUpdaterError.h"
#include "ProgramFolders.h"
#include "TIniFile.h"
#include "text/TextRules.h"

namespace {

// The table an entry names: the text before its "=", trimmed, or the whole entry trimmed.
std::string EntryTable(const std::string& AEntry) {
  return Trim(AEntry.substr(0, AEntry.find('=')));
}

// An entry that gives a table its keys: a table name (without blanks or commas) and "=".
bool GivesKeys(const std::string& AEntry) {
  if (AEntry.find('=') == std::string::npos) return false;
  const std::string table = EntryTable(AEntry);
  for (char c : table)
    if (static_cast<unsigned char>(c) <= 0x20 || c == ',') return false;
  return !table.empty();
}

// The items of DataSync/Tables. The settings rules drop the quotes around a whole value; that
// is how a list in quotes ("CLIENTES,CIDADES") is read. A value that only starts and ends with
// quoted entries ("PEDIDOS=NUMERO","PRECOS=EMP,COD"), or is one table with its keys
// ("PRECOS=EMP,COD"), is read as written: dropping that pair would run two entries into one,
// or split a table from its keys.
std::vector<TCommaTextItem> SyncTableItems(const TIniFile& AIni) {
  const std::string written = AIni.ReadQuotedString("DataSync", "Tables", "");
  std::vector<TCommaTextItem> items = SplitCommaTextItems(written);
  const bool inSingleQuotes = written.size() >= 2 && written.front() == '\'' && written.back() == '\'';
  const bool listInQuotes = items.size() == 1 && items[0].Quoted && !GivesKeys(items[0].Text);
  if (inSingleQuotes || listInQuotes)
    return SplitCommaTextItems(AIni.ReadString("DataSync", "Tables", ""));
  return items;
}

// A table with its keys written without quotes and followed by a name: the name may be one
// more key of that table as well as a table of its own, so the list is refused rather than
// read one way, which would match rows on too few keys when the other was meant.
void RefuseKeysCutShort(const std::vector<TCommaTextItem>& AItems) {
  for (size_t i = 0; i + 1 < AItems.size(); ++i) {
    const std::string& entry = AItems[i].Text;
    const std::string& next = AItems[i + 1].Text;
    if (AItems[i].Quoted || !GivesKeys(entry) || next.empty() || next.find('=') != std::string::npos)
      continue;
    throw EUpdaterError(Format(
        "Lista de tabelas ambigua em [DataSync] Tables: depois de %s vem %s, que pode ser outra "
        "coluna-chave de %s ou outra tabela. Escreva entre aspas duplas \"%s,%s\" (colunas-chave) "
        "ou \"%s\",%s (outra tabela).",
        entry.c_str(), next.c_str(), EntryTable(entry).c_str(), entry.c_str(), next.c_str(),
        entry.c_str(), next.c_str()));
  }
}

}  // namespace

std::string GetIniFileName() { return TProgramFolders::Current().SettingsFile; }

TSettings TSettings::Load(const std::string& AIniFileName) {
  TIniFile ini(AIniFileName);
  TSettings settings;
  settings.MasterDB = ini.ReadString("Databases", "MasterDB", "");
  settings.TargetDB = ini.ReadString("Databases", "TargetDB", "");
  settings.MasterFromDatabase = ini.ReadBool("Databases", "MasterFromDatabase", true);
  settings.TargetFromDatabase = ini.ReadBool("Databases", "TargetFromDatabase", true);
  settings.BackupBeforeUpdate = ini.ReadBool("Backup", "BeforeUpdate", true);
  return settings;
}

void TSettings::Save(const std::string& AIniFileName) const {
  TIniFile ini(AIniFileName);
  ini.WriteString("Databases", "MasterDB", MasterDB);
  ini.WriteString("Databases", "TargetDB", TargetDB);
  ini.WriteBool("Databases", "MasterFromDatabase", MasterFromDatabase);
  ini.WriteBool("Databases", "TargetFromDatabase", TargetFromDatabase);
  ini.WriteBool("Backup", "BeforeUpdate", BackupBeforeUpdate);
}

void TSettings::SaveMasterDB(const std::string& AIniFileName, const std::string& AMasterDB) {
  TIniFile(AIniFileName).WriteString("Databases", "MasterDB", AMasterDB);
}

void LoadSyncTables(TStrings& AList, const std::string& AIniFileName) {
  AList.Clear();
  TIniFile ini(AIniFileName);
  const std::vector<TCommaTextItem> items = SyncTableItems(ini);
  RefuseKeysCutShort(items);
  for (const auto& item : items) AList.Add(item.Text);
  std::string table = Trim(ini.ReadString("TableDataComparer", "TableNameMaster", ""));
  std::string keys = Trim(ini.ReadString("TableDataComparer", "CustomKeyFields", ""));
  if (table.empty() || AList.IndexOf(table) >= 0) return;
  AList.Add(keys.empty() ? table : table + "=" + keys);
}

TSyncKeyAdvice SyncKeyAdvice(const std::string& AIniFileName, const std::string& ATable,
                             const std::string& AKeys) {
  TIniFile ini(AIniFileName);
  std::vector<std::string> entries;
  bool listed = false;
  for (const auto& item : SyncTableItems(ini)) {
    const bool isTable = SameText(EntryTable(item.Text), ATable);
    listed = listed || isTable;
    entries.push_back(isTable ? ATable + "=" + AKeys : item.Text);
  }
  if (!listed && SameText(Trim(ini.ReadString("TableDataComparer", "TableNameMaster", "")), ATable))
    return {"TableDataComparer", "CustomKeyFields", AKeys};
  if (!listed) entries.push_back(ATable + "=" + AKeys);
  // Every entry with keys in double quotes: its keys stay with it, wherever it stands.
  return {"DataSync", "Tables", JoinCommaText(entries, "=")};
}
