#include <algorithm>

#include "compare/KeyText.h"
#include "compare/TSchemaComparer.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

void TSchemaComparer::CompareConstraints() {
  Log("Comparando constraints PK/UK/FK...");
  auto dropped = [this](const TConstraint* AKey) {
    return AKey && FDroppedKeys.count(AKey->Name) > 0;
  };
  // A changed key goes, with the foreign keys that refer to it, and the master's comes: unless
  // a foreign key of the customer's would be left without its key.
  auto replace = [this](const TConstraint& AMasterKey,
                        const std::vector<const TConstraint*>& ATargetKeys) {
    std::vector<TScriptStatement> drops;
    std::string reason;
    TDroppedKeys before = SaveDroppedKeys();
    for (const auto* key : ATargetKeys)
      if (!DropKeyWithReferences(*key, true, drops, reason)) {
        RestoreDroppedKeys(std::move(before));
        Warn(Format("constraint %s: %s; nao alterada", AMasterKey.Name.c_str(), reason.c_str()));
        return false;
      }
    if (!drops.empty()) Emit({AMasterKey.Name, drops});
    return true;
  };
  // All primary and unique keys before any foreign key, each sweep in name order.
  const std::vector<std::vector<std::string>> sweeps = {{"PRIMARY KEY", "UNIQUE"}, {"FOREIGN KEY"}};
  for (const auto& types : sweeps) {
    for (const auto& constraint : FMaster.Constraints) {
      if (std::find(types.begin(), types.end(), constraint.Type) == types.end()) continue;
      const TConstraint* target = IsGeneratedConstraintName(constraint.Name)
                                      ? nullptr
                                      : FTarget.FindConstraint(constraint.Name);
      if (dropped(target)) target = nullptr;
      if (target) {
        if (SameKey(FMaster, constraint, FTarget, *target)) continue;
        if (target->Relation != constraint.Relation) {
          Warn(Format("constraint %s: no cliente pertence a tabela %s; nao alterada",
                      constraint.Name.c_str(), target->Relation.c_str()));
          continue;
        }
        if (!replace(constraint, {target})) continue;
        EmitAddKey(FMaster, constraint);
        Log("Constraint diferente: " + constraint.Name);
        continue;
      }
      // The same key under another name: the target's name stays, since Firebird 3 renames no
      // constraint.
      const TConstraint* same = nullptr;
      for (const auto* other : FTarget.ConstraintsOf(constraint.Relation))
        if (other->Type == constraint.Type && other->Columns == constraint.Columns &&
            !dropped(other) && !MastersOwnKey(other->Name))
          same = other;
      if (same && SameKey(FMaster, constraint, FTarget, *same)) {
        FMatchedTargetKeys.insert(same->Name);
        if (same->Name != constraint.Name &&
            !(IsGeneratedConstraintName(same->Name) && IsGeneratedConstraintName(constraint.Name)))
          Log(
              Format("Constraint %s do master existe no cliente como %s (o Firebird 3 nao renomeia "
                     "constraints)",
                     constraint.Name.c_str(), same->Name.c_str()));
        continue;
      }
      // What keeps the master's key from being added: the target's key on the same columns in
      // another form or of another kind, the table's other primary key, an index of the name
      // the key's index takes.
      std::vector<const TConstraint*> conflicts;
      if (same) conflicts.push_back(same);
      for (const auto* other : FTarget.ConstraintsOf(constraint.Relation)) {
        if (other == same || dropped(other) || !IsPrimaryOrUnique(other->Type) ||
            !IsPrimaryOrUnique(constraint.Type))
          continue;
        bool sameColumns = other->Columns == constraint.Columns;
        bool secondPrimary = other->Type == "PRIMARY KEY" && constraint.Type == "PRIMARY KEY";
        if (sameColumns || secondPrimary) conflicts.push_back(other);
      }
      if (!replace(constraint, conflicts)) continue;
      std::string indexName = KeyIndexName(FMaster, constraint);
      if (indexName.empty() && !IsGeneratedConstraintName(constraint.Name))
        indexName = constraint.Name;
      const TIndex* clash = FTarget.FindIndex(indexName);
      if (clash && clash->Constraint.empty()) {
        std::string dependents;
        if (TargetDependsOn(10, clash->Name, dependents)) {
          Warn(
              Format("constraint %s: o indice %s do cliente tem o nome do seu indice e %s depende "
                     "dele; nao criada",
                     constraint.Name.c_str(), clash->Name.c_str(), dependents.c_str()));
          continue;
        }
        EmitDdl("DROP INDEX " + QuoteIdentifier(clash->Name));
        Log("Indice do cliente substituido pela constraint: " + clash->Name);
      }
      EmitAddKey(FMaster, constraint);
      Log((conflicts.empty() ? "Constraint ausente: " : "Constraint diferente: ") +
          constraint.Name);
    }
  }
  // The target's keys dropped on the way (a column's type changed under them) that the master
  // has no key for come back as the customer had them, primary and unique keys first.
  for (const auto& types : sweeps)
    for (const auto& [name, key] : FDroppedKeys) {
      if (std::find(types.begin(), types.end(), key->Type) == types.end() ||
          FReplacedKeys.count(name))
        continue;
      bool mastersOwn = MastersOwnKey(name);
      bool mastersByColumns = false;
      for (const auto* other : FMaster.ConstraintsOf(key->Relation))
        mastersByColumns =
            mastersByColumns || (other->Type == key->Type && other->Columns == key->Columns);
      if (mastersOwn || mastersByColumns) continue;
      EmitAddKey(FTarget, *key);
      Log("Constraint do cliente recriada: " + name);
    }
  for (const auto& constraint : FTarget.Constraints)
    if (constraint.Type != "CHECK" && !IsGeneratedConstraintName(constraint.Name) &&
        !FMaster.FindConstraint(constraint.Name) && !FMatchedTargetKeys.count(constraint.Name))
      OnlyInTarget("constraint", constraint.Name);
}

void TSchemaComparer::CompareChecks() {
  Log("Comparando constraints CHECK...");
  for (const auto& check : FMaster.Constraints) {
    if (check.Type != "CHECK") continue;
    std::string source = Trim(check.CheckSource);
    const std::string table = "ALTER TABLE " + QuoteIdentifier(check.Relation) + " ADD ";
    // A check's expression may call a routine or read another table: it waits for them.
    std::vector<TObjectKey> needs = MasterNeeds(2, check.CheckTrigger);
    needs.push_back({objectkind::kRelation, check.Relation, ""});
    if (IsGeneratedConstraintName(check.Name)) {
      // An unnamed check is the same check when the table has one of the same text.
      bool present = false;
      for (const auto* other : FTarget.ConstraintsOf(check.Relation))
        present = present || (other->Type == "CHECK" && Trim(other->CheckSource) == source);
      if (present) continue;
      EmitDdl(table + source, {}, needs);
      Log("Constraint ausente: " + check.Name);
      continue;
    }
    const TConstraint* target = FTarget.FindConstraint(check.Name);
    if (target && target->Relation == check.Relation && Trim(target->CheckSource) == source)
      continue;
    // A check holds no data: a changed one is dropped and added again.
    TScriptItem item;
    item.Name = check.Name;
    if (target) item.Statements.push_back({false, DropConstraintStatement(*target)});
    item.Statements.push_back(
        {false, table + "CONSTRAINT " + QuoteIdentifier(check.Name) + " " + source});
    item.Needs = needs;
    Emit(std::move(item));
    Log((target ? "Constraint diferente: " : "Constraint ausente: ") + check.Name);
  }
  // The target's checks the master has neither by name nor, unnamed, by text on the table.
  for (const auto& check : FTarget.Constraints) {
    if (check.Type != "CHECK") continue;
    std::string source = Trim(check.CheckSource);
    bool mastersOwn = false;
    if (IsGeneratedConstraintName(check.Name)) {
      for (const auto* other : FMaster.ConstraintsOf(check.Relation))
        mastersOwn = mastersOwn || (other->Type == "CHECK" && Trim(other->CheckSource) == source);
    } else {
      mastersOwn = FMaster.FindConstraint(check.Name) != nullptr;
    }
    if (!mastersOwn)
      OnlyInTarget("check", Format("%s (tabela %s): %s", check.Name.c_str(), check.Relation.c_str(),
                                   OneLine(source).c_str()));
  }
}
