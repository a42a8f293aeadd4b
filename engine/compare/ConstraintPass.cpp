#include <algorithm>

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

}  // namespace

void TSchemaComparer::CompareConstraints() {
  Log("Comparando constraints PK/UK/FK...");
  // All primary and unique keys before any foreign key, each sweep in name order.
  const std::vector<std::vector<std::string>> sweeps = {{"PRIMARY KEY", "UNIQUE"}, {"FOREIGN KEY"}};
  for (const auto& types : sweeps) {
    for (const auto& constraint : FMaster.Constraints) {
      if (std::find(types.begin(), types.end(), constraint.Type) == types.end()) continue;
      bool generatedName = IsGeneratedConstraintName(constraint.Name);
      if (!generatedName && FTarget.FindConstraint(constraint.Name)) continue;
      if (ConstraintOnFieldsExists(constraint.Relation, constraint.Type, constraint.Columns)) continue;
      std::string head = "ALTER TABLE " + QuoteIdentifier(constraint.Relation) + " ADD " +
                         (generatedName ? "" : "CONSTRAINT " + QuoteIdentifier(constraint.Name) + " ");
      std::string columns = QuoteIdentifiers(constraint.Columns);
      std::string statement;
      if (constraint.Type == "PRIMARY KEY") {
        statement = head + "PRIMARY KEY (" + columns + ")";
      } else if (constraint.Type == "UNIQUE") {
        statement = head + "UNIQUE (" + columns + ")";
      } else {
        statement = head + "FOREIGN KEY (" + columns + ") REFERENCES " +
                    QuoteIdentifier(constraint.ReferencedRelation) + " (" +
                    QuoteIdentifiers(constraint.ReferencedColumns) + ")" +
                    ForeignKeyRules(constraint.UpdateRule, constraint.DeleteRule);
      }
      AddStatement(FScript, statement);
      Log("Constraint ausente: " + constraint.Name);
    }
  }
}
