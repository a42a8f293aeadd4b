#include <algorithm>

#include "EUpdaterError.h"
#include "compare/SqlText.h"
#include "compare/TSchemaComparer.h"
#include "compare/TypeRendering.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

namespace {

const int kExternal = 2;
const int kTemporaryPreserve = 4;
const int kTemporaryDelete = 5;

bool IsTemporary(const TRelation& ATable) {
  return ATable.RelationType == kTemporaryPreserve || ATable.RelationType == kTemporaryDelete;
}

// What kind of table it is, as the statement that makes it says.
std::string TableKind(const TRelation& ATable) {
  switch (ATable.RelationType) {
    case kExternal:
      return "EXTERNAL FILE " + StoredBytesLiteral(ATable.ExternalFile);
    case kTemporaryPreserve:
      return "GLOBAL TEMPORARY ON COMMIT PRESERVE ROWS";
    case kTemporaryDelete:
      return "GLOBAL TEMPORARY ON COMMIT DELETE ROWS";
    default:
      return "persistente";
  }
}

// "CREATE TABLE T (" and its column lines, then the closing line.
std::vector<std::string> CreateTableLines(const TRelation& ATable,
                                          const std::vector<std::string>& AColumns) {
  std::vector<std::string> lines;
  std::string external = ATable.RelationType == kExternal
                             ? " EXTERNAL FILE " + StoredBytesLiteral(ATable.ExternalFile)
                             : "";
  lines.push_back(
      Format(IsTemporary(ATable) ? "CREATE GLOBAL TEMPORARY TABLE %s%s (" : "CREATE TABLE %s%s (",
             QuoteIdentifier(ATable.Name).c_str(), external.c_str()));
  for (size_t i = 0; i < AColumns.size(); ++i) {
    std::string line = "  " + AColumns[i];
    if (i + 1 < AColumns.size()) line = Close(line, ",");
    lines.push_back(line);
  }
  std::string close = ")";
  if (ATable.RelationType == kTemporaryPreserve) close = ") ON COMMIT PRESERVE ROWS";
  if (ATable.RelationType == kTemporaryDelete) close = ") ON COMMIT DELETE ROWS";
  lines.push_back(close);
  return lines;
}

// A computed column made before what its expression uses exists: first uncomputed, in its
// place and with its type (and collation), then given its expression.
struct TComputedSteps {
  std::string Stub;   // the column's definition
  std::string Alter;  // the statement that computes it
};

TComputedSteps ComputedSteps(const TCatalog& ACatalog, const std::string& ATable,
                             const TColumn& AColumn, const TDomain& ADomain,
                             const std::string& ACharSet) {
  return {ComputedStub(AColumn.Name, DataTypeText(ACatalog, ADomain.Type, ACharSet),
                       CollationClause(ACatalog, ADomain.Type, ADomain.Type.CollationId)),
          ComputedAlter(ATable, AColumn.Name, ComputedColumnType(ACatalog, ADomain, ACharSet),
                        Trim(ADomain.ComputedSource))};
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
    if (!IsSystemName(table.Name) && !FMaster.FindRelation(table.Name))
      OnlyInTarget("tabela", table.Name);
}

void TSchemaComparer::CompareTable(const TRelation& ATable) {
  // A name the target gives to another kind of object: the table cannot be made.
  if (FTarget.FindView(ATable.Name)) {
    Fail(Format("tabela %s: no cliente %s e uma view; nao criada nem comparada",
                ATable.Name.c_str(), ATable.Name.c_str()));
  } else if (FTarget.FindProcedure(ATable.Name)) {
    Fail(Format("tabela %s: no cliente %s e uma procedure; nao criada", ATable.Name.c_str(),
                ATable.Name.c_str()));
  } else if (const TRelation* target = FTarget.FindTable(ATable.Name)) {
    // A table keeps the kind it was made with.
    if (TableKind(*target) != TableKind(ATable))
      Warn(Format("tabela %s: %s no cliente, %s no master; o Firebird nao a altera",
                  ATable.Name.c_str(), TableKind(*target).c_str(), TableKind(ATable).c_str()));
    CompareTableFields(ATable, *target);
  } else {
    Log("Tabela ausente no cliente (Criando): " + ATable.Name);
    AddCreateTable(ATable);
  }
}

void TSchemaComparer::AddCreateTable(const TRelation& ATable) {
  using objectkind::kRelation;
  // Every column is rendered before anything is written: a table with a column that cannot be
  // written is left out whole.
  std::vector<std::string> columns, stubColumns;
  TScriptItem item;
  item.Name = ATable.Name;
  item.Provides = {{kRelation, ATable.Name, ""}};
  for (const auto& column : ATable.Columns) {
    std::string definition, stubDefinition;
    std::vector<TObjectKey> computedNeeds;
    try {
      definition = ColumnDefinition(FMaster, column, true, TargetCharSet());
      const TDomain& domain = *FMaster.FindDomain(column.Domain);
      if (!Trim(domain.ComputedSource).empty()) {
        for (const auto& need : MasterNeeds(3, column.Domain))
          if (!(need.Kind == kRelation && need.Name == ATable.Name)) computedNeeds.push_back(need);
        if (!computedNeeds.empty()) {
          // What the expression uses may come later: the column is made uncomputed at first,
          // in its place and with its type, and computed once that exists.
          TComputedSteps steps = ComputedSteps(FMaster, ATable.Name, column, domain, TargetCharSet());
          stubDefinition = steps.Stub;
          item.AfterStub.push_back({false, steps.Alter});
        }
      }
    } catch (const EUpdaterError& error) {
      // The column is reported; the table cannot be created without it.
      Fail(Format("tabela %s nao criada; campo %s: %s", ATable.Name.c_str(), column.Name.c_str(),
                  error.what()));
      return;
    }
    std::vector<TObjectKey> typeNeeds = TypeNeeds(column.Domain, column.CollationId);
    item.StubNeeds.insert(item.StubNeeds.end(), typeNeeds.begin(), typeNeeds.end());
    item.Needs.insert(item.Needs.end(), typeNeeds.begin(), typeNeeds.end());
    item.Needs.insert(item.Needs.end(), computedNeeds.begin(), computedNeeds.end());
    columns.push_back(definition);
    stubColumns.push_back(stubDefinition.empty() ? definition : stubDefinition);
  }
  item.Statements.emplace_back(CreateTableLines(ATable, columns));
  if (!item.AfterStub.empty()) {
    item.Stub.emplace_back(CreateTableLines(ATable, stubColumns));
    item.StubWhenWaiting = true;
  }
  Emit(std::move(item));
}

void TSchemaComparer::CompareTableFields(const TRelation& ATable,
                                         const TRelation& ATargetRelation) {
  using objectkind::kRelation;
  const std::string table = QuoteIdentifier(ATable.Name);
  std::vector<std::string> added;
  for (const auto& column : ATable.Columns) {
    if (const TColumn* target = ATargetRelation.FindColumn(column.Name)) {
      CompareColumn(ATable, column, *target);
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
    // The columns are added in the master's order, which the moves below count on: a computed
    // one whose expression uses what comes later is added uncomputed in its turn and computed
    // once that exists.
    TScriptItem item;
    item.Name = ATable.Name + "." + column.Name;
    item.Statements.emplace_back(
        false, Format("ALTER TABLE %s ADD %s", table.c_str(), definition.c_str()));
    item.Provides = {{kRelation, ATable.Name, column.Name}};
    item.Needs = TypeNeeds(column.Domain, column.CollationId);
    if (!added.empty()) item.Needs.push_back({kRelation, ATable.Name, added.back()});
    item.StubNeeds = item.Needs;
    if (!Trim(domain->ComputedSource).empty()) {
      std::vector<TObjectKey> computedNeeds = MasterNeeds(3, column.Domain);
      item.Needs.insert(item.Needs.end(), computedNeeds.begin(), computedNeeds.end());
      TComputedSteps steps = ComputedSteps(FMaster, ATable.Name, column, *domain, TargetCharSet());
      item.Stub.emplace_back(false, "ALTER TABLE " + table + " ADD " + steps.Stub);
      item.AfterStub.emplace_back(false, steps.Alter);
      item.StubWhenWaiting = true;
    }
    Emit(std::move(item));
    Log(Format("Campo ausente: %s.%s", ATable.Name.c_str(), column.Name.c_str()));
    if (notNull && !withNotNull)
      Warn(Format(
          "campo %s.%s adicionado sem NOT NULL: a tabela tem registros e o campo nao tem default",
          ATable.Name.c_str(), column.Name.c_str()));
    added.push_back(column.Name);
  }
  ComparePositions(ATable, ATargetRelation, added);
}

void TSchemaComparer::ComparePositions(const TRelation& ATable, const TRelation& ATargetRelation,
                                       const std::vector<std::string>& AAdded) {
  // The target's order once the columns are added: its own, then the added ones. The order
  // wanted: the master's, then the columns only the target has.
  std::vector<std::string> current, wanted;
  for (const auto& column : ATargetRelation.Columns) current.push_back(column.Name);
  current.insert(current.end(), AAdded.begin(), AAdded.end());
  for (const auto& column : ATable.Columns)
    if (std::find(current.begin(), current.end(), column.Name) != current.end())
      wanted.push_back(column.Name);
  for (const auto& column : ATargetRelation.Columns)
    if (!ATable.FindColumn(column.Name)) wanted.push_back(column.Name);
  if (current == wanted) return;
  // The moves come once the added columns exist.
  std::vector<TObjectKey> needs;
  for (const auto& name : AAdded) needs.push_back({objectkind::kRelation, ATable.Name, name});
  TScriptItem item;
  item.Name = ATable.Name;
  item.Needs = needs;
  for (size_t i = 0; i < wanted.size() && ATable.FindColumn(wanted[i]); ++i) {
    if (current[i] == wanted[i]) continue;
    item.Statements.push_back(
        {false, Format("ALTER TABLE %s ALTER %s POSITION %d", QuoteIdentifier(ATable.Name).c_str(),
                       QuoteIdentifier(wanted[i]).c_str(), static_cast<int>(i + 1))});
    Log(Format("Campo fora de posicao: %s.%s", ATable.Name.c_str(), wanted[i].c_str()));
    // The column moves to its place and the ones between shift by one.
    current.erase(std::find(current.begin(), current.end(), wanted[i]));
    current.insert(current.begin() + static_cast<long>(i), wanted[i]);
  }
  Emit(std::move(item));
}
