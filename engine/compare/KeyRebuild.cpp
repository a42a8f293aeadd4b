#include "compare/KeyText.h"
#include "compare/TSchemaComparer.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

namespace {

std::string KeyColumnsName(const std::string& ATable, const std::vector<std::string>& AColumns) {
  std::string name = ATable + "(";
  for (size_t i = 0; i < AColumns.size(); ++i) name += (i ? "," : "") + AColumns[i];
  return name + ")";
}

bool IsPrimaryOrUnique(const TConstraint& AKey) { return AKey.Type == "PRIMARY KEY" || AKey.Type == "UNIQUE"; }

}  // namespace

bool TSchemaComparer::KeyedAfterUpdate(const std::string& ATable, const std::vector<std::string>& AColumns) const {
  for (const auto* key : FMaster.ConstraintsOf(ATable))
    if (IsPrimaryOrUnique(*key) && key->Columns == AColumns) return true;
  // A target key of the customer's own stays, or comes back after a drop.
  for (const auto* key : FTarget.ConstraintsOf(ATable))
    if (IsPrimaryOrUnique(*key) && key->Columns == AColumns && !FReplacedKeys.count(key->Name) &&
        (IsGeneratedConstraintName(key->Name) || !FMaster.FindConstraint(key->Name)))
      return true;
  return false;
}

bool TSchemaComparer::DropKeyWithReferences(const TConstraint& AKey, bool AReplaced,
                                            std::vector<TScriptStatement>& AStatements, std::string& AReason) {
  std::vector<const TConstraint*> referring;
  if (IsPrimaryOrUnique(AKey))
    for (const auto& other : FTarget.Constraints)
      if (other.Type == "FOREIGN KEY" && other.ReferencedRelation == AKey.Relation &&
          other.ReferencedColumns == AKey.Columns && !FDroppedKeys.count(other.Name))
        referring.push_back(&other);
  // A foreign key of the customer's own comes back with its own definition: only when a key
  // on the columns it refers to is there to take it.
  if (AReplaced) FReplacedKeys.insert(AKey.Name);
  for (const auto* other : referring) {
    bool mastersOwn = !IsGeneratedConstraintName(other->Name) && FMaster.FindConstraint(other->Name);
    if (!mastersOwn && !KeyedAfterUpdate(other->ReferencedRelation, other->ReferencedColumns)) {
      if (AReplaced) FReplacedKeys.erase(AKey.Name);
      AReason = Format("a chave estrangeira %s do cliente depende dela", other->Name.c_str());
      return false;
    }
  }
  for (const auto* other : referring) {
    AStatements.push_back({false, DropConstraintStatement(*other)});
    FDroppedKeys[other->Name] = other;
  }
  AStatements.push_back({false, DropConstraintStatement(AKey)});
  FDroppedKeys[AKey.Name] = &AKey;
  return true;
}

std::vector<TScriptStatement> TSchemaComparer::DropKeysOn(const std::string& ATable,
                                                         const std::vector<std::string>& AColumns,
                                                         std::string& AReason) {
  std::vector<TScriptStatement> statements;
  AReason.clear();
  for (const auto* key : FTarget.ConstraintsOf(ATable)) {
    if (key->Type == "CHECK" || FDroppedKeys.count(key->Name)) continue;
    bool uses = false;
    for (const auto& column : key->Columns)
      for (const auto& changed : AColumns) uses = uses || column == changed;
    if (!uses) continue;
    if (!DropKeyWithReferences(*key, false, statements, AReason)) {
      AReason = Format("constraint %s: %s", key->Name.c_str(), AReason.c_str());
      return {};
    }
  }
  return statements;
}

void TSchemaComparer::EmitAddKey(const TCatalog& ACatalog, const TConstraint& AKey) {
  using objectkind::kKeyColumns;
  using objectkind::kRelation;
  TScriptItem item;
  item.Name = AKey.Name;
  item.Statements.push_back({false, AddKeyStatement(ACatalog, AKey)});
  for (const auto& column : AKey.Columns) item.Needs.push_back({kRelation, AKey.Relation, column});
  if (AKey.Type == "FOREIGN KEY") {
    for (const auto& column : AKey.ReferencedColumns)
      item.Needs.push_back({kRelation, AKey.ReferencedRelation, column});
    item.Needs.push_back({kKeyColumns, KeyColumnsName(AKey.ReferencedRelation, AKey.ReferencedColumns), ""});
  } else {
    item.Provides.push_back({kKeyColumns, KeyColumnsName(AKey.Relation, AKey.Columns), ""});
  }
  Emit(std::move(item));
}
