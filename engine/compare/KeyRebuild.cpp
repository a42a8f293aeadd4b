/*
 * Decides when the target's keys can be dropped and adds keys to the script as ordered items.
 * DropKeyWithReferences drops a primary or unique key together with the target's foreign keys that
 * refer to exactly its columns. It refuses when one of those foreign keys is the customer's own
 * and could not come back: its column types would not agree, or no primary or unique key would be
 * left on the referenced columns (KeyedAfterUpdate). DropKeysOn applies this to every non-check
 * key on a set of changed columns, all or nothing. FDroppedKeys and FReplacedKeys are shared
 * across calls: the first stops a constraint being dropped twice, and the second keeps a replaced
 * key from counting in KeyedAfterUpdate.
 */
#include "compare/KeyText.h"
#include "compare/TSchemaComparer.h"
#include "text/TextRules.h"

namespace {

// Builds an unquoted "TABLE(A,B)"; for example ORDERS with {ID, LINE} gives "ORDERS(ID,LINE)".
// This string names the kKeyColumns object, so a foreign key meets its key only when the columns
// are listed in the same order.
std::string KeyColumnsName(const std::string& ATable, const std::vector<std::string>& AColumns) {
  std::string name = ATable + "(";
  for (size_t i = 0; i < AColumns.size(); ++i) name += (i ? "," : "") + AColumns[i];
  return name + ")";
}

// What a foreign key's column and the key column it refers to must share: text in one
// character set (any length), or one type of number with one scale.
std::string KeyTypeClass(const TCatalog& ACatalog, const TFieldType& AType) {
  // Types 14 and 37 both class as text, so two text columns agree whenever their character set
  // names match.
  if (AType.Type == 14 || AType.Type == 37) return "text " + ACatalog.CharSetName(AType.CharSetId);
  // A negative scale classes by scale alone, so two such columns of scale -2 both give "exact -2"
  // whatever their types.
  if (AType.Scale < 0) return "exact " + std::to_string(AType.Scale);
  // Any other column agrees only with the same type number, for example "type 8".
  return "type " + std::to_string(AType.Type);
}

// The class of a column's type once the script has run: the master's when the master has the
// column, otherwise the target's.
std::string KeyTypeAfterUpdate(const TCatalog& AMaster, const TCatalog& ATarget,
                               const std::string& ATable, const std::string& AColumn) {
  // The master is tried first, so a column the script changes is judged by its new type; the type
  // is read from the column's domain.
  for (const TCatalog* catalog : {&AMaster, &ATarget}) {
    const TRelation* table = catalog->FindTable(ATable);
    const TColumn* column = table ? table->FindColumn(AColumn) : nullptr;
    const TDomain* domain = column ? catalog->FindDomain(column->Domain) : nullptr;
    if (domain) return KeyTypeClass(*catalog, domain->Type);
  }
  // Empty when neither catalog resolves the table, the column or its domain.
  return "";
}

}  // namespace

// An INTEG_n name is numbered per database, so a target key with such a name never counts as the
// master's, even when the master has the same name.
bool TSchemaComparer::MastersOwnKey(const std::string& AName) const {
  return !IsGeneratedConstraintName(AName) && FMaster.FindConstraint(AName);
}

bool TSchemaComparer::KeyedAfterUpdate(const std::string& ATable,
                                       const std::vector<std::string>& AColumns) const {
  // The master's keys count because the script creates them; the column list must match in order.
  for (const auto* key : FMaster.ConstraintsOf(ATable))
    if (IsPrimaryOrUnique(key->Type) && key->Columns == AColumns) return true;
  // A target key of the customer's own stays, or comes back after a drop.
  for (const auto* key : FTarget.ConstraintsOf(ATable))
    if (IsPrimaryOrUnique(key->Type) && key->Columns == AColumns &&
        !FReplacedKeys.count(key->Name) && !MastersOwnKey(key->Name))
      return true;
  return false;
}

// With AReplaced, the key is put into FReplacedKeys before its referrers are checked, so
// KeyedAfterUpdate cannot count the key being dropped as the one that takes a referrer back.
bool TSchemaComparer::DropKeyWithReferences(const TConstraint& AKey, bool AReplaced,
                                            std::vector<TScriptStatement>& AStatements,
                                            std::string& AReason) {
  std::vector<const TConstraint*> referring;
  // Only primary and unique keys have referrers here, and foreign keys already dropped are left
  // out.
  if (IsPrimaryOrUnique(AKey.Type))
    for (const auto& other : FTarget.Constraints)
      if (other.Type == "FOREIGN KEY" && other.ReferencedRelation == AKey.Relation &&
          other.ReferencedColumns == AKey.Columns && !FDroppedKeys.count(other.Name))
        referring.push_back(&other);
  // A foreign key of the customer's own comes back with its own definition: only when a key
  // on the columns it refers to is there to take it.
  if (AReplaced) FReplacedKeys.insert(AKey.Name);
  // Every referrer is checked before any statement is added, so a refusal leaves AStatements and
  // FDroppedKeys unchanged.
  for (const auto* other : referring) {
    bool mastersOwn = MastersOwnKey(other->Name);
    // Different column counts on the two sides never agree.
    bool typesAgree = other->Columns.size() == other->ReferencedColumns.size();
    for (size_t i = 0; typesAgree && i < other->Columns.size(); ++i)
      typesAgree = KeyTypeAfterUpdate(FMaster, FTarget, other->Relation, other->Columns[i]) ==
                   KeyTypeAfterUpdate(FMaster, FTarget, other->ReferencedRelation,
                                      other->ReferencedColumns[i]);
    // The master's own foreign keys always pass, since they are added again from the master.
    if (!mastersOwn &&
        (!typesAgree || !KeyedAfterUpdate(other->ReferencedRelation, other->ReferencedColumns))) {
      // The mark is undone so that a refused replacement still counts as a key after the update.
      if (AReplaced) FReplacedKeys.erase(AKey.Name);
      AReason = Format("a chave estrangeira %s do cliente depende dela", other->Name.c_str());
      return false;
    }
  }
  // Referrers are dropped before the key itself, because a key cannot be dropped while foreign
  // keys refer to it.
  for (const auto* other : referring) {
    AStatements.push_back({false, DropConstraintStatement(*other)});
    FDroppedKeys[other->Name] = other;
  }
  AStatements.push_back({false, DropConstraintStatement(AKey)});
  // FDroppedKeys holds pointers into FTarget.Constraints, so the target catalog must outlive these
  // entries.
  FDroppedKeys[AKey.Name] = &AKey;
  return true;
}

std::vector<TScriptStatement> TSchemaComparer::DropKeysOn(const std::string& ATable,
                                                          const std::vector<std::string>& AColumns,
                                                          std::string& AReason) {
  std::vector<TScriptStatement> statements;
  AReason.clear();
  // A snapshot, so that keys already dropped earlier in this loop are forgotten if a later key is
  // refused.
  TDroppedKeys before = SaveDroppedKeys();
  for (const auto* key : FTarget.ConstraintsOf(ATable)) {
    // Check constraints never depend on the columns as keys do, and a key already dropped is not
    // dropped twice.
    if (key->Type == "CHECK" || FDroppedKeys.count(key->Name)) continue;
    bool uses = false;
    for (const auto& column : key->Columns)
      for (const auto& changed : AColumns) uses = uses || column == changed;
    if (!uses) continue;
    if (!DropKeyWithReferences(*key, false, statements, AReason)) {
      // The refusal reason gets the name of the key that was on the changed columns in front of
      // it.
      AReason = Format("constraint %s: %s", key->Name.c_str(), AReason.c_str());
      RestoreDroppedKeys(std::move(before));
      // An empty list together with a non-empty AReason means nothing may be dropped.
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
    // A foreign key waits for the item that provides the primary or unique key on exactly the
    // columns it refers to.
    item.Needs.push_back(
        {kKeyColumns, KeyColumnsName(AKey.ReferencedRelation, AKey.ReferencedColumns), ""});
  } else {
    // Primary and unique keys provide their column set, so foreign keys that refer to it are
    // written after them.
    item.Provides.push_back({kKeyColumns, KeyColumnsName(AKey.Relation, AKey.Columns), ""});
  }
  Emit(std::move(item));
}
