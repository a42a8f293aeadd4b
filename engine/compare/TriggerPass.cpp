#include "compare/TSchemaComparer.h"
#include "compare/TriggerText.h"
#include "script/ScriptWriter.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

void TSchemaComparer::CompareTriggers() {
  Log("Comparando triggers...");
  for (const auto& trigger : FMaster.Triggers) {
    const TTrigger* target = FTarget.FindTrigger(trigger.Name);
    std::string targetSource = target ? Trim(target->Source) : std::string();
    if (trigger.Name.empty() || Trim(trigger.Source).empty()) continue;
    std::string rewritten = RewriteTriggerSource(trigger.Source);
    // A target that holds the rewritten text is as up to date as one holding the master's,
    // when the trigger fires on the same table, events and position, and is as active.
    bool sameHeader = target && target->Relation == trigger.Relation && target->Type == trigger.Type &&
                      target->Sequence == trigger.Sequence && target->Inactive == trigger.Inactive;
    if (!targetSource.empty() && sameHeader &&
        (targetSource == Trim(trigger.Source) || targetSource == rewritten))
      continue;
    std::string event = TriggerEventText(trigger.Type);
    if (event.empty()) {
      Fail(Format("trigger %s nao incluido: tipo %lld desconhecido", trigger.Name.c_str(),
                  static_cast<long long>(trigger.Type)));
      continue;
    }
    std::string activity = trigger.Inactive ? "INACTIVE" : "ACTIVE";
    std::string position = "POSITION " + std::to_string(trigger.Sequence);
    std::string forClause = trigger.Relation.empty() ? "" : " FOR " + QuoteIdentifier(trigger.Relation);
    // A changed trigger is replaced in one atomic statement: if the new text fails on the
    // target, the old trigger stays instead of being dropped beforehand.
    std::string verb = targetSource.empty() ? "CREATE TRIGGER " : "CREATE OR ALTER TRIGGER ";
    std::string body = SameText(Copy(rewritten, 1, 2), "AS") ? rewritten : "AS " + rewritten;
    AddPsqlBlock(FScript, verb + QuoteIdentifier(trigger.Name) + forClause + " " + activity + " " +
                              event + " " + position + " " + body);
    if (!targetSource.empty()) Log("Trigger diferente: " + trigger.Name);
  }
  for (const auto& trigger : FTarget.Triggers)
    if (!FMaster.FindTrigger(trigger.Name)) OnlyInTarget("trigger", trigger.Name);
}
