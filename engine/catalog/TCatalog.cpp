/*
 * Implements the catalog's lookups. Index fills one name map per list with pointers into that
 * list, and the Find methods search those maps. Columns, constraints, character sets and collation
 * names are found by scanning their lists on each call instead. Index must run again after any
 * list changes, since the maps hold addresses of list elements.
 */
#include "catalog/TCatalog.h"

namespace {

// Returns the indexed pointer, or nullptr when the name is absent; names match exactly.
template <class T>
const T* Find(const std::map<std::string, const T*>& AIndex, const std::string& AName) {
  auto it = AIndex.find(AName);
  return it == AIndex.end() ? nullptr : it->second;
}

template <class T>
void Fill(std::map<std::string, const T*>& AIndex, const std::vector<T>& AList) {
  // Clearing first drops pointers left by an earlier call; emplace never replaces a key already
  // present.
  AIndex.clear();
  // The first of two equal names wins, as a catalog read in name order would have it.
  for (const auto& item : AList) AIndex.emplace(item.Name, &item);
}

}  // namespace

// A linear scan in list order; the first match wins, nullptr when none.
const TColumn* TRelation::FindColumn(const std::string& AName) const {
  for (const auto& column : Columns)
    if (column.Name == AName) return &column;
  return nullptr;
}

void TCatalog::Index() {
  Fill(FTables, Tables);
  Fill(FViews, Views);
  Fill(FDomains, Domains);
  Fill(FGenerators, Generators);
  Fill(FProcedures, Procedures);
  Fill(FFunctions, Functions);
  Fill(FUdfs, Udfs);
  Fill(FPackages, Packages);
  Fill(FExceptions, Exceptions);
  Fill(FTriggers, Triggers);
  Fill(FIndices, Indices);
  Fill(FConstraints, Constraints);
  Fill(FRoles, Roles);
  Fill(FCollations, Collations);
}

const TRelation* TCatalog::FindTable(const std::string& AName) const {
  return Find(FTables, AName);
}
const TRelation* TCatalog::FindView(const std::string& AName) const {
  return Find(FViews, AName);
}
// A table shadows a view of the same name.
const TRelation* TCatalog::FindRelation(const std::string& AName) const {
  const TRelation* table = FindTable(AName);
  return table ? table : FindView(AName);
}
const TDomain* TCatalog::FindDomain(const std::string& AName) const {
  return Find(FDomains, AName);
}
const TGenerator* TCatalog::FindGenerator(const std::string& AName) const {
  return Find(FGenerators, AName);
}
const TProcedure* TCatalog::FindProcedure(const std::string& AName) const {
  return Find(FProcedures, AName);
}
const TFunction* TCatalog::FindFunction(const std::string& AName) const {
  return Find(FFunctions, AName);
}
const TUdf* TCatalog::FindUdf(const std::string& AName) const {
  return Find(FUdfs, AName);
}
const TRole* TCatalog::FindRole(const std::string& AName) const {
  return Find(FRoles, AName);
}
const TCollation* TCatalog::FindCollation(const std::string& AName) const {
  return Find(FCollations, AName);
}
const TPackage* TCatalog::FindPackage(const std::string& AName) const {
  return Find(FPackages, AName);
}
const TException* TCatalog::FindException(const std::string& AName) const {
  return Find(FExceptions, AName);
}
const TTrigger* TCatalog::FindTrigger(const std::string& AName) const {
  return Find(FTriggers, AName);
}
const TIndex* TCatalog::FindIndex(const std::string& AName) const {
  return Find(FIndices, AName);
}
const TConstraint* TCatalog::FindConstraint(const std::string& AName) const {
  return Find(FConstraints, AName);
}

std::vector<const TConstraint*> TCatalog::ConstraintsOf(const std::string& ARelation) const {
  std::vector<const TConstraint*> result;
  // Scans every constraint and keeps list order.
  for (const auto& constraint : Constraints)
    if (constraint.Relation == ARelation) result.push_back(&constraint);
  return result;
}

std::vector<std::string> TCatalog::PrimaryKeyColumns(const std::string& ATable) const {
  // Returns a copy of the first PRIMARY KEY's columns, compared by exact type string.
  for (const auto* constraint : ConstraintsOf(ATable))
    if (constraint->Type == "PRIMARY KEY") return constraint->Columns;
  return {};
}

const TCharacterSet* TCatalog::FindCharacterSet(int AId) const {
  for (const auto& charSet : CharacterSets)
    if (charSet.Id == AId) return &charSet;
  return nullptr;
}

const TCharacterSet* TCatalog::FindCharacterSet(const std::string& AName) const {
  for (const auto& charSet : CharacterSets)
    if (charSet.Name == AName) return &charSet;
  return nullptr;
}

// An id no character set carries gives an empty string.
std::string TCatalog::CharSetName(int AId) const {
  const TCharacterSet* charSet = FindCharacterSet(AId);
  return charSet ? charSet->Name : std::string();
}

std::string TCatalog::CollationName(int ACharSetId, int ACollationId) const {
  // Both ids must match, since collation ids are numbered per character set: the same id under two
  // sets names two collations.
  for (const auto& collation : Collations)
    if (collation.CharSetId == ACharSetId && collation.Id == ACollationId) return collation.Name;
  return {};
}
