#include "EUpdaterError.h"
#include "compare/TSchemaComparer.h"
#include "compare/TypeRendering.h"
#include "script/ScriptWriter.h"
#include "script/SqlNames.h"
#include "script/SqlScanner.h"
#include "text/TextRules.h"

void TSchemaComparer::CompareTables() {
  Log("Comparando tabelas e campos...");
  std::vector<const TRelation*> tables;
  for (const auto& table : FMaster.Tables)
    if (!IsSystemName(table.Name)) tables.push_back(&table);
  const int count = static_cast<int>(tables.size());
  Progress(0, count);
  for (int i = 0; i < count; ++i) {
    Progress(i + 1, count);
    CompareTable(*tables[static_cast<size_t>(i)]);
  }
}

void TSchemaComparer::CompareTable(const TRelation& ATable) {
  // A target view of the same name counts as the table: its columns are compared.
  if (const TRelation* target = FTarget.FindRelation(ATable.Name)) {
    CompareTableFields(ATable, *target);
  } else {
    Log("Tabela ausente no cliente (Criando): " + ATable.Name);
    AddCreateTable(ATable);
  }
}

void TSchemaComparer::AddCreateTable(const TRelation& ATable) {
  // Every line is rendered before any is written: a table with a column that cannot be
  // written is left out whole.
  std::vector<std::string> lines;
  lines.push_back(Format("CREATE TABLE %s (", QuoteIdentifier(ATable.Name).c_str()));
  for (size_t i = 0; i < ATable.Columns.size(); ++i) {
    const TColumn& column = ATable.Columns[i];
    std::string line;
    try {
      line = "  " + ColumnDefinition(FMaster, column, true);
    } catch (const EUpdaterError& error) {
      // The column is reported; the table cannot be created without it.
      Fail(Format("tabela %s nao criada; campo %s: %s", ATable.Name.c_str(), column.Name.c_str(),
                  error.what()));
      return;
    }
    if (i + 1 < ATable.Columns.size()) line += EndsOpen(line) ? "\n," : ",";
    lines.push_back(line);
  }
  lines.push_back(");");
  lines.push_back("");
  for (const auto& line : lines) FScript.Add(line);
}

void TSchemaComparer::CompareTableFields(const TRelation& ATable, const TRelation& ATargetRelation) {
  for (const auto& column : ATable.Columns) {
    if (ATargetRelation.FindColumn(column.Name)) continue;
    std::string definition;
    try {
      definition = ColumnDefinition(FMaster, column, false);
    } catch (const EUpdaterError& error) {
      // This column is left out; the table's other columns go on.
      Fail(Format("campo %s.%s nao adicionado: %s", ATable.Name.c_str(), column.Name.c_str(),
                  error.what()));
      continue;
    }
    AddStatement(FScript, Format("ALTER TABLE %s ADD %s", QuoteIdentifier(ATable.Name).c_str(),
                                 definition.c_str()));
    Log(Format("Campo ausente: %s.%s", ATable.Name.c_str(), column.Name.c_str()));
  }
}
