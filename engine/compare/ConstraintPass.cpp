#include <algorithm>
#include <set>

#include "compare/TSchemaComparer.h"
#include "script/ScriptWriter.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

namespace {

// Firebird names an unnamed constraint INTEG_<n>, numbered per database (NOT NULL columns
// take such names too). Such a name says nothing about the target's constraint of the same
// name, so these keys are matched by their columns only and added without a name. A name
// such as INTEG_CUSTOM_UQ is the user's own.
bool IsGeneratedConstraintName(const std::string& AName) {
  if (AName.rfind("INTEG_", 0) != 0 || AName.size() == 6) return false;
  for (size_t i = 6; i < AName.size(); ++i)
    if (AName[i] < '0' || AName[i] > '9') return false;
  return true;
}

std::string ForeignKeyRules(const std::string& AUpdateRule, const std::string& ADeleteRule) {
  std::string rules;
  if (!AUpdateRule.empty() && AUpdateRule != "RESTRICT") rules += " ON UPDATE " + AUpdateRule;
  if (!ADeleteRule.empty() && ADeleteRule != "RESTRICT") rules += " ON DELETE " + ADeleteRule;
  return rules;
}

std::string AddKey(const TConstraint& AKey) {
  bool generated = IsGeneratedConstraintName(AKey.Name);
  std::string head = "ALTER TABLE " + QuoteIdentifier(AKey.Relation) + " ADD " +
                     (generated ? "" : "CONSTRAINT " + QuoteIdentifier(AKey.Name) + " ");
  std::string columns = QuoteIdentifiers(AKey.Columns);
  if (AKey.Type == "PRIMARY KEY") return head + "PRIMARY KEY (" + columns + ")";
  if (AKey.Type == "UNIQUE") return head + "UNIQUE (" + columns + ")";
  return head + "FOREIGN KEY (" + columns + ") REFERENCES " + QuoteIdentifier(AKey.ReferencedRelation) + " (" +
         QuoteIdentifiers(AKey.ReferencedColumns) + ")" + ForeignKeyRules(AKey.UpdateRule, AKey.DeleteRule);
}

std::string DropConstraint(const TConstraint& AKey) {
  return "ALTER TABLE " + QuoteIdentifier(AKey.Relation) + " DROP CONSTRAINT " + QuoteIdentifier(AKey.Name);
}

// Rules as the server reports them: RESTRICT when none was given.
std::string Rule(const std::string& ARule) { return ARule.empty() ? "RESTRICT" : ARule; }

bool SameKey(const TConstraint& A, const TConstraint& B) {
  return A.Relation == B.Relation && A.Type == B.Type && A.Columns == B.Columns &&
         A.ReferencedRelation == B.ReferencedRelation && A.ReferencedColumns == B.ReferencedColumns &&
         Rule(A.UpdateRule) == Rule(B.UpdateRule) && Rule(A.DeleteRule) == Rule(B.DeleteRule);
}

}  // namespace

void TSchemaComparer::CompareConstraints() {
  Log("Comparando constraints PK/UK/FK...");
  // Foreign keys of the target taken off so that the key they refer to can change: each is
  // added again (the master's definition, or the target's own) among the foreign keys.
  std::set<std::string> dropped;
  std::vector<const TConstraint*> restore;
  // All primary and unique keys before any foreign key, each sweep in name order.
  const std::vector<std::vector<std::string>> sweeps = {{"PRIMARY KEY", "UNIQUE"}, {"FOREIGN KEY"}};
  for (const auto& types : sweeps) {
    for (const auto& constraint : FMaster.Constraints) {
      if (std::find(types.begin(), types.end(), constraint.Type) == types.end()) continue;
      bool generatedName = IsGeneratedConstraintName(constraint.Name);
      const TConstraint* target = generatedName ? nullptr : FTarget.FindConstraint(constraint.Name);
      if (target && dropped.count(target->Name)) target = nullptr;
      if (target) {
        if (SameKey(constraint, *target)) continue;
        if (target->Relation != constraint.Relation) {
          Warn(Format("constraint %s: no cliente pertence a tabela %s; nao alterada", constraint.Name.c_str(),
                      target->Relation.c_str()));
          continue;
        }
        // A changed key: the foreign keys that refer to it go first and come back after it.
        std::vector<const TConstraint*> referring;
        if (constraint.Type != "FOREIGN KEY")
          for (const auto& other : FTarget.Constraints)
            if (other.Type == "FOREIGN KEY" && other.ReferencedRelation == target->Relation &&
                other.ReferencedColumns == target->Columns && !dropped.count(other.Name))
              referring.push_back(&other);
        // A foreign key of the customer's own that would no longer find its key is not dropped
        // on a guess: the key stays as it is.
        const TConstraint* stranded = nullptr;
        for (const auto* other : referring)
          if (!FMaster.FindConstraint(other->Name) &&
              !(constraint.Relation == other->ReferencedRelation && constraint.Columns == other->ReferencedColumns))
            stranded = other;
        if (stranded) {
          Warn(Format("constraint %s: a chave estrangeira %s do cliente depende dela; nao alterada",
                      constraint.Name.c_str(), stranded->Name.c_str()));
          continue;
        }
        for (const auto* other : referring) {
          AddStatement(FScript, DropConstraint(*other));
          dropped.insert(other->Name);
          if (!FMaster.FindConstraint(other->Name)) restore.push_back(other);
        }
        AddStatement(FScript, DropConstraint(*target));
        AddStatement(FScript, AddKey(constraint));
        Log("Constraint diferente: " + constraint.Name);
        continue;
      }
      if (!dropped.count(constraint.Name) &&
          ConstraintOnFieldsExists(constraint.Relation, constraint.Type, constraint.Columns))
        continue;
      AddStatement(FScript, AddKey(constraint));
      Log("Constraint ausente: " + constraint.Name);
    }
  }
  for (const auto* key : restore) {
    AddStatement(FScript, AddKey(*key));
    Log("Constraint do cliente recriada: " + key->Name);
  }
  for (const auto& constraint : FTarget.Constraints)
    if (constraint.Type != "CHECK" && !IsGeneratedConstraintName(constraint.Name) &&
        !FMaster.FindConstraint(constraint.Name))
      OnlyInTarget("constraint", constraint.Name);
}

void TSchemaComparer::CompareChecks() {
  Log("Comparando constraints CHECK...");
  for (const auto& check : FMaster.Constraints) {
    if (check.Type != "CHECK") continue;
    std::string source = Trim(check.CheckSource);
    const std::string table = "ALTER TABLE " + QuoteIdentifier(check.Relation) + " ADD ";
    if (IsGeneratedConstraintName(check.Name)) {
      // An unnamed check is the same check when the table has one of the same text.
      bool present = false;
      for (const auto* other : FTarget.ConstraintsOf(check.Relation))
        present = present || (other->Type == "CHECK" && Trim(other->CheckSource) == source);
      if (present) continue;
      AddStatement(FScript, table + source);
      Log("Constraint ausente: " + check.Name);
      continue;
    }
    const TConstraint* target = FTarget.FindConstraint(check.Name);
    if (target && target->Relation == check.Relation && Trim(target->CheckSource) == source) continue;
    // A check holds no data: a changed one is dropped and added again.
    if (target) AddStatement(FScript, DropConstraint(*target));
    AddStatement(FScript, table + "CONSTRAINT " + QuoteIdentifier(check.Name) + " " + source);
    Log((target ? "Constraint diferente: " : "Constraint ausente: ") + check.Name);
  }
}
