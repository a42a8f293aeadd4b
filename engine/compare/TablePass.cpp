#include "TFbConnection.h"
#include "UDBStructureUpdater.h"
#include "script/SqlScanner.h"
#include "text/TextRules.h"

void TDBStructureUpdater::CompareTable(const std::string& ATableName, TStrings& AScript) {
  if (TableExists(FTargetDB, ATableName)) {
    CompareTableFields(ATableName, AScript);
  } else {
    DoLog("Tabela ausente no cliente (Criando): " + ATableName);
    AddCreateTable(ATableName, AScript);
  }
}

void TDBStructureUpdater::AddCreateTable(const std::string& ATableName, TStrings& AScript) {
  TStringList fields;
  LoadMasterFields(ATableName, fields);
  AScript.Add(Format("CREATE TABLE %s (", NormalizeName(ATableName).c_str()));
  for (int i = 0; i < fields.Count(); ++i) {
    std::string line = "  " + GetFieldDefinition(FMasterDB, ATableName, fields.Get(i), true);
    if (i < fields.Count() - 1) line += EndsOpen(line) ? "\n," : ",";
    AScript.Add(line);
  }
  AScript.Add(");");
  AScript.Add("");
}

void TDBStructureUpdater::CompareTableFields(const std::string& ATableName, TStrings& AScript) {
  TStringList fields;
  LoadMasterFields(ATableName, fields);
  for (int i = 0; i < fields.Count(); ++i) {
    const std::string field = fields.Get(i);
    if (FieldExists(FTargetDB, ATableName, field)) continue;
    AddStatement(AScript, Format("ALTER TABLE %s ADD %s", NormalizeName(ATableName).c_str(),
                                 GetFieldDefinition(FMasterDB, ATableName, field, false).c_str()));
    DoLog(Format("Campo ausente: %s.%s", ATableName.c_str(), field.c_str()));
  }
}
