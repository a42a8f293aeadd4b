#include <algorithm>

#include "EUpdaterError.h"
#include "compare/TSchemaComparer.h"
#include "compare/TypeRendering.h"
#include "script/ScriptWriter.h"
#include "script/SqlNames.h"
#include "script/SqlScanner.h"
#include "text/TextRules.h"

namespace {

const int kTemporaryPreserve = 4;
const int kTemporaryDelete = 5;

bool IsTemporary(const TRelation& ATable) {
  return ATable.RelationType == kTemporaryPreserve || ATable.RelationType == kTemporaryDelete;
}

}  // namespace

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
  for (const auto& table : FTarget.Tables)
    if (!IsSystemName(table.Name) && !FMaster.FindRelation(table.Name)) OnlyInTarget("tabela", table.Name);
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
  lines.push_back(Format(IsTemporary(ATable) ? "CREATE GLOBAL TEMPORARY TABLE %s (" : "CREATE TABLE %s (",
                         QuoteIdentifier(ATable.Name).c_str()));
  for (size_t i = 0; i < ATable.Columns.size(); ++i) {
    const TColumn& column = ATable.Columns[i];
    std::string line;
    try {
      line = "  " + ColumnDefinition(FMaster, column, true, TargetCharSet());
    } catch (const EUpdaterError& error) {
      // The column is reported; the table cannot be created without it.
      Fail(Format("tabela %s nao criada; campo %s: %s", ATable.Name.c_str(), column.Name.c_str(),
                  error.what()));
      return;
    }
    if (i + 1 < ATable.Columns.size()) line += EndsOpen(line) ? "\n," : ",";
    lines.push_back(line);
  }
  std::string close = ");";
  if (ATable.RelationType == kTemporaryPreserve) close = ") ON COMMIT PRESERVE ROWS;";
  if (ATable.RelationType == kTemporaryDelete) close = ") ON COMMIT DELETE ROWS;";
  lines.push_back(close);
  lines.push_back("");
  for (const auto& line : lines) FScript.Add(line);
}

void TSchemaComparer::CompareTableFields(const TRelation& ATable, const TRelation& ATargetRelation) {
  const std::string table = QuoteIdentifier(ATable.Name);
  std::vector<std::string> added;
  for (const auto& column : ATable.Columns) {
    if (const TColumn* target = ATargetRelation.FindColumn(column.Name)) {
      if (!ATargetRelation.IsView) CompareColumn(ATable, column, ATargetRelation, *target);
      continue;
    }
    const TDomain* domain = FMaster.FindDomain(column.Domain);
    bool notNull = column.NotNull || (domain && domain->IsImplicit() && domain->NotNull);
    bool hasDefault = !Trim(column.DefaultSource).empty() ||
                      (domain && !domain->IsImplicit() && !Trim(domain->DefaultSource).empty());
    // NOT NULL comes along when the rows allow it: a default fills them, or there are none.
    bool withNotNull = notNull && (hasDefault || !TargetHasRows(ATable.Name));
    std::string definition;
    try {
      definition = ColumnDefinition(FMaster, column, withNotNull, TargetCharSet());
    } catch (const EUpdaterError& error) {
      // This column is left out; the table's other columns go on.
      Fail(Format("campo %s.%s nao adicionado: %s", ATable.Name.c_str(), column.Name.c_str(),
                  error.what()));
      continue;
    }
    AddStatement(FScript, Format("ALTER TABLE %s ADD %s", table.c_str(), definition.c_str()));
    Log(Format("Campo ausente: %s.%s", ATable.Name.c_str(), column.Name.c_str()));
    if (notNull && !withNotNull)
      Warn(Format("campo %s.%s adicionado sem NOT NULL: a tabela tem registros e o campo nao tem default",
                  ATable.Name.c_str(), column.Name.c_str()));
    added.push_back(column.Name);
  }
  if (!ATargetRelation.IsView) ComparePositions(ATable, ATargetRelation, added);
}

void TSchemaComparer::ComparePositions(const TRelation& ATable, const TRelation& ATargetRelation,
                                       const std::vector<std::string>& AAdded) {
  // The target's order once the columns are added: its own, then the added ones. The order
  // wanted: the master's, then the columns only the target has.
  std::vector<std::string> current, wanted;
  for (const auto& column : ATargetRelation.Columns) current.push_back(column.Name);
  current.insert(current.end(), AAdded.begin(), AAdded.end());
  for (const auto& column : ATable.Columns)
    if (std::find(current.begin(), current.end(), column.Name) != current.end()) wanted.push_back(column.Name);
  for (const auto& column : ATargetRelation.Columns)
    if (!ATable.FindColumn(column.Name)) wanted.push_back(column.Name);
  if (current == wanted) return;
  for (size_t i = 0; i < wanted.size() && ATable.FindColumn(wanted[i]); ++i) {
    if (current[i] == wanted[i]) continue;
    AddStatement(FScript, Format("ALTER TABLE %s ALTER %s POSITION %d", QuoteIdentifier(ATable.Name).c_str(),
                                 QuoteIdentifier(wanted[i]).c_str(), static_cast<int>(i + 1)));
    Log(Format("Campo fora de posicao: %s.%s", ATable.Name.c_str(), wanted[i].c_str()));
    // The column moves to its place and the ones between shift by one.
    current.erase(std::find(current.begin(), current.end(), wanted[i]));
    current.insert(current.begin() + static_cast<long>(i), wanted[i]);
  }
}
