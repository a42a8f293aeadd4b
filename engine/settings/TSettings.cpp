#include "TSettings.h"

#include "ProgramFolders.h"
#include "TIniFile.h"
#include "text/TextRules.h"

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

void LoadSyncTables(TStrings& AList, const std::string& AIniFileName) {
  AList.Clear();
  TIniFile ini(AIniFileName);
  for (const auto& item : SplitCommaText(ini.ReadString("DataSync", "Tables", "")))
    AList.Add(item);
  std::string table = Trim(ini.ReadString("TableDataComparer", "TableNameMaster", ""));
  std::string keys = Trim(ini.ReadString("TableDataComparer", "CustomKeyFields", ""));
  if (table.empty() || AList.IndexOf(table) >= 0) return;
  AList.Add(keys.empty() ? table : table + "=" + keys);
}
