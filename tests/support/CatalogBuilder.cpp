/*
 * Builds an in-memory TCatalog for tests through chained calls. Table and View make a relation
 * current and Column adds to it; Parameter adds to the procedure added last. Each column and
 * parameter gets a domain of its own from NewDomain. Build sorts the lists by name, hands the
 * catalog over and calls Index on it. So Column and Parameter must follow a Table, View or
 * Procedure call, and every call must come before Build.
 */
#include "CatalogBuilder.h"

#include <algorithm>

namespace testsupport {

TFieldType IntegerType() {
  TFieldType type;
  type.Type = 8;
  type.Length = 4;
  return type;
}

TFieldType VarcharType(int ALength, int ACharSetId) {
  TFieldType type;
  type.Type = 37;
  type.Length = ALength;
  type.CharLength = ALength;
  type.CharSetId = ACharSetId;
  return type;
}

// Only the code is set; every other field keeps TFieldType's defaults.
TFieldType TypeCode(int ACode) {
  TFieldType type;
  type.Type = ACode;
  return type;
}

// The counter is bumped before use, so every call in one builder yields a new RDB$ name, shared by
// columns and parameters alike.
std::string TCatalogBuilder::NewDomain(TFieldType AType) {
  TDomain domain;
  domain.Name = "RDB$" + std::to_string(++FDomains);
  domain.Type = std::move(AType);
  FCatalog.Domains.push_back(domain);
  return domain.Name;
}

TCatalogBuilder& TCatalogBuilder::Table(const std::string& AName) {
  TRelation table;
  table.Name = AName;
  FCatalog.Tables.push_back(table);
  // Reset on each Table or View call, so it points at the newest element; a later push_back that
  // moves the vector can only move elements whose pointer was already replaced.
  FLastRelation = &FCatalog.Tables.back();
  return *this;
}

TCatalogBuilder& TCatalogBuilder::View(const std::string& AName, const std::string& ASource) {
  TRelation view;
  view.Name = AName;
  view.IsView = true;
  view.RelationType = 1;
  view.ViewSource = ASource;
  FCatalog.Views.push_back(view);
  FLastRelation = &FCatalog.Views.back();
  return *this;
}

TCatalogBuilder& TCatalogBuilder::Column(const std::string& AName, TFieldType AType, bool ANotNull,
                                         const std::string& ADefault) {
  TColumn column;
  column.Name = AName;
  // Position counts the columns already there, so positions start at 0: a third column gets 2.
  column.Position = static_cast<int>(FLastRelation->Columns.size());
  column.Domain = NewDomain(std::move(AType));
  column.NotNull = ANotNull;
  column.DefaultSource = ADefault;
  FLastRelation->Columns.push_back(column);
  return *this;
}

TCatalogBuilder& TCatalogBuilder::Generator(const std::string& AName) {
  TGenerator generator;
  generator.Name = AName;
  FCatalog.Generators.push_back(generator);
  return *this;
}

TCatalogBuilder& TCatalogBuilder::Procedure(const std::string& AName, const std::string& ASource) {
  TProcedure procedure;
  procedure.Name = AName;
  procedure.Source = ASource;
  FCatalog.Procedures.push_back(procedure);
  return *this;
}

TCatalogBuilder& TCatalogBuilder::Parameter(const std::string& AName, int AKind, TFieldType AType) {
  TParameter parameter;
  parameter.Name = AName;
  parameter.Kind = AKind;
  parameter.Domain = NewDomain(std::move(AType));
  // Needs at least one procedure already added; parameters always go to the last one.
  auto& parameters = FCatalog.Procedures.back().Parameters;
  // Numbered within its kind: kinds added in the order 0, 1, 0 get the numbers 0, 0, 1.
  parameter.Number = static_cast<int>(std::count_if(
      parameters.begin(), parameters.end(), [&](const TParameter& p) { return p.Kind == AKind; }));
  parameters.push_back(parameter);
  return *this;
}

TCatalogBuilder& TCatalogBuilder::Trigger(const std::string& AName, const std::string& ARelation,
                                          std::int64_t AType, const std::string& ASource,
                                          int ASequence, bool AInactive) {
  TTrigger trigger;
  trigger.Name = AName;
  trigger.Relation = ARelation;
  trigger.Type = AType;
  trigger.Source = ASource;
  trigger.Sequence = ASequence;
  trigger.Inactive = AInactive;
  FCatalog.Triggers.push_back(trigger);
  return *this;
}

TCatalogBuilder& TCatalogBuilder::Index(const std::string& AName, const std::string& ARelation,
                                        const std::vector<std::string>& ASegments, bool AUnique) {
  TIndex index;
  index.Name = AName;
  index.Relation = ARelation;
  index.Segments = ASegments;
  index.Unique = AUnique;
  FCatalog.Indices.push_back(index);
  return *this;
}

TCatalogBuilder& TCatalogBuilder::Key(const std::string& AName, const std::string& ARelation,
                                      const std::string& AType,
                                      const std::vector<std::string>& AColumns,
                                      const std::string& AReferenced,
                                      const std::vector<std::string>& AReferencedColumns) {
  TConstraint key;
  key.Name = AName;
  key.Relation = ARelation;
  key.Type = AType;
  key.Columns = AColumns;
  key.ReferencedRelation = AReferenced;
  key.ReferencedColumns = AReferencedColumns;
  // Only foreign keys get rules, both RESTRICT; other constraints keep the defaults.
  if (AType == "FOREIGN KEY") key.UpdateRule = key.DeleteRule = "RESTRICT";
  FCatalog.Constraints.push_back(key);
  return *this;
}

TCatalog TCatalogBuilder::Build() {
  // Lists in name order, as the reader gives them.
  auto byName = [](const auto& a, const auto& b) { return a.Name < b.Name; };
  std::sort(FCatalog.Tables.begin(), FCatalog.Tables.end(), byName);
  std::sort(FCatalog.Views.begin(), FCatalog.Views.end(), byName);
  std::sort(FCatalog.Generators.begin(), FCatalog.Generators.end(), byName);
  std::sort(FCatalog.Procedures.begin(), FCatalog.Procedures.end(), byName);
  std::sort(FCatalog.Triggers.begin(), FCatalog.Triggers.end(), byName);
  std::sort(FCatalog.Indices.begin(), FCatalog.Indices.end(), byName);
  std::sort(FCatalog.Constraints.begin(), FCatalog.Constraints.end(), byName);
  // It pointed into FCatalog, whose contents move into the result below.
  FLastRelation = nullptr;
  TCatalog built = std::move(FCatalog);
  // Index runs after sorting, on the catalog as it is returned.
  built.Index();
  return built;
}

}  // namespace testsupport
