/*
 * Turns primary, unique and foreign keys into ALTER TABLE ADD and DROP CONSTRAINT statements, and
 * decides when a master key and a target key are the same. A key's index is named in the statement
 * only when the catalog shows a name of its own or a descending order. SameKey compares rules with
 * RESTRICT standing in for none, and compares index names through KeyIndexName, so indexes the
 * server named match on both sides.
 */
#include "compare/KeyText.h"

#include "script/SqlNames.h"

namespace {

// RESTRICT and an empty rule are both left out; for example ("CASCADE", "") gives " ON UPDATE
// CASCADE".
std::string ForeignKeyRules(const std::string& AUpdateRule, const std::string& ADeleteRule) {
  std::string rules;
  if (!AUpdateRule.empty() && AUpdateRule != "RESTRICT") rules += " ON UPDATE " + AUpdateRule;
  if (!ADeleteRule.empty() && ADeleteRule != "RESTRICT") rules += " ON DELETE " + ADeleteRule;
  return rules;
}

// Rules as the server reports them: RESTRICT when none was given.
std::string Rule(const std::string& ARule) {
  // Lets an empty rule and RESTRICT compare equal in SameKey.
  return ARule.empty() ? "RESTRICT" : ARule;
}

bool IsDescending(const TCatalog& ACatalog, const TConstraint& AKey) {
  // A key whose index is not in the catalog counts as ascending.
  const TIndex* index = ACatalog.FindIndex(AKey.Index);
  return index && index->Descending;
}

}  // namespace

bool IsGeneratedConstraintName(const std::string& AName) {
  // Only "INTEG_" followed by one or more digits counts: INTEG_12 is generated, while INTEG_ and
  // INTEG_12A are not.
  if (AName.rfind("INTEG_", 0) != 0 || AName.size() == 6) return false;
  for (size_t i = 6; i < AName.size(); ++i)
    if (AName[i] < '0' || AName[i] > '9') return false;
  return true;
}

bool IsPrimaryOrUnique(const std::string& AType) {
  return AType == "PRIMARY KEY" || AType == "UNIQUE";
}

std::string KeyIndexName(const TCatalog& ACatalog, const TConstraint& AKey) {
  // The server names the index of an unnamed key RDB$PRIMARYn, RDB$FOREIGNn or RDB$n.
  if (AKey.Index.empty() || AKey.Index.rfind("RDB$", 0) == 0) return "";
  // An ascending index named after its constraint is left out of USING, like an index the server
  // named.
  if (AKey.Index == AKey.Name && !IsDescending(ACatalog, AKey)) return "";
  return AKey.Index;
}

std::string AddKeyStatement(const TCatalog& ACatalog, const TConstraint& AKey) {
  bool generated = IsGeneratedConstraintName(AKey.Name);
  // A generated name is left out, so the server gives the new key a number of its own.
  std::string head = "ALTER TABLE " + QuoteIdentifier(AKey.Relation) + " ADD " +
                     (generated ? "" : "CONSTRAINT " + QuoteIdentifier(AKey.Name) + " ");
  std::string columns = QuoteIdentifiers(AKey.Columns);
  std::string statement;
  if (AKey.Type == "PRIMARY KEY")
    statement = head + "PRIMARY KEY (" + columns + ")";
  else if (AKey.Type == "UNIQUE")
    statement = head + "UNIQUE (" + columns + ")";
  else
    statement = head + "FOREIGN KEY (" + columns + ") REFERENCES " +
                QuoteIdentifier(AKey.ReferencedRelation) + " (" +
                QuoteIdentifiers(AKey.ReferencedColumns) + ")" +
                ForeignKeyRules(AKey.UpdateRule, AKey.DeleteRule);
  std::string index = KeyIndexName(ACatalog, AKey);
  // The USING clause goes last, after a foreign key's rules.
  if (!index.empty())
    statement +=
        std::string(IsDescending(ACatalog, AKey) ? " USING DESC INDEX " : " USING INDEX ") +
        QuoteIdentifier(index);
  return statement;
}

std::string DropConstraintStatement(const TConstraint& AKey) {
  return "ALTER TABLE " + QuoteIdentifier(AKey.Relation) + " DROP CONSTRAINT " +
         QuoteIdentifier(AKey.Name);
}

bool SameKey(const TCatalog& AMaster, const TConstraint& AMasterKey, const TCatalog& ATarget,
             const TConstraint& ATargetKey) {
  const TConstraint& A = AMasterKey;
  const TConstraint& B = ATargetKey;
  bool same =
      A.Relation == B.Relation && A.Type == B.Type && A.Columns == B.Columns &&
      A.ReferencedRelation == B.ReferencedRelation && A.ReferencedColumns == B.ReferencedColumns &&
      Rule(A.UpdateRule) == Rule(B.UpdateRule) && Rule(A.DeleteRule) == Rule(B.DeleteRule) &&
      IsDescending(AMaster, A) == IsDescending(ATarget, B);
  // KeyIndexName turns indexes the server named into "" on both sides, so their differing numbers
  // do not count.
  return same && KeyIndexName(AMaster, A) == KeyIndexName(ATarget, B);
}
