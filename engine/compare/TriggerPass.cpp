#include "compare/RoutineBodies.h"
#include "compare/TSchemaComparer.h"
#include "compare/TriggerText.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

void TSchemaComparer::CompareTriggers() {
  Log("Comparando triggers...");
  for (const auto& trigger : FMaster.Triggers) {
    if (trigger.Name.empty()) continue;
    const TTrigger* target = FTarget.FindTrigger(trigger.Name);
    // The source goes as the master has it: what the master's server took, the target's takes.
    std::string body = RoutineBody(trigger.Source, trigger.External);
    if (body.empty()) {
      if (target)
        Warn("trigger " + trigger.Name + " sem codigo-fonte no master; nao comparado");
      else
        Fail("trigger " + trigger.Name + " sem codigo-fonte no master; nao criado");
      continue;
    }
    // Up to date when it fires on the same table, events and position, is as active and holds
    // the master's text.
    bool sameHeader = target && target->Relation == trigger.Relation &&
                      target->Type == trigger.Type && target->Sequence == trigger.Sequence &&
                      target->Inactive == trigger.Inactive;
    if (sameHeader && RoutineBody(target->Source, target->External) == body) continue;
    std::string event = TriggerEventText(trigger.Type);
    if (event.empty()) {
      Fail(Format("trigger %s nao incluido: tipo %lld desconhecido", trigger.Name.c_str(),
                  static_cast<long long>(trigger.Type)));
      continue;
    }
    std::string activity = trigger.Inactive ? "INACTIVE" : "ACTIVE";
    std::string position = "POSITION " + std::to_string(trigger.Sequence);
    std::string forClause =
        trigger.Relation.empty() ? "" : " FOR " + QuoteIdentifier(trigger.Relation);
    std::string head =
        QuoteIdentifier(trigger.Name) + forClause + " " + activity + " " + event + " " + position;
    TScriptItem item;
    item.Name = trigger.Name;
    item.Provides = {{objectkind::kTrigger, trigger.Name, ""}};
    item.Needs = MasterNeeds(2, trigger.Name);
    if (!trigger.Relation.empty())
      item.Needs.push_back({objectkind::kRelation, trigger.Relation, ""});
    // Firebird keeps a database or DDL trigger's kind: one that changes it is made again. A
    // trigger holds no data, and nothing depends on it.
    if (target && target->Relation.empty() && target->Type != trigger.Type) {
      item.Statements = {{true, "DROP TRIGGER " + QuoteIdentifier(trigger.Name)},
                         {true, "CREATE TRIGGER " + head + " " + body}};
      Log("Trigger recriado (o tipo muda): " + trigger.Name);
    } else {
      // A changed trigger is replaced in one atomic statement: if the new text fails on the
      // target, the old trigger stays instead of being dropped beforehand.
      item.Statements = {
          {true, (target ? "CREATE OR ALTER TRIGGER " : "CREATE TRIGGER ") + head + " " + body}};
      if (target) Log("Trigger diferente: " + trigger.Name);
    }
    Emit(std::move(item));
  }
  for (const auto& trigger : FTarget.Triggers)
    if (!FMaster.FindTrigger(trigger.Name)) OnlyInTarget("trigger", trigger.Name);
}
