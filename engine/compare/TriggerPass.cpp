#include "catalog/CatalogQuery.h"
#include "compare/TriggerText.h"
#include "text/TextRules.h"

void TDBStructureUpdater::CompareTriggers(TStrings& AScript) {
  DoLog("Comparando triggers...");
  TCatalogQuery master(
      FMasterDB,
      "select trim(rdb$trigger_name) trigger_name, trim(rdb$relation_name) relation_name, "
      "coalesce(rdb$trigger_type, 0) trigger_type, coalesce(rdb$trigger_sequence, 0) "
      "trigger_sequence, coalesce(rdb$trigger_inactive, 0) trigger_inactive, "
      "rdb$trigger_source trigger_source from rdb$triggers where coalesce(rdb$system_flag, 0) "
      "= 0 order by rdb$trigger_name");
  master.Open();
  for (; !master->Eof(); master->Next()) {
    std::string name = Trim(master->FieldByName("trigger_name").AsString());
    std::string table = Trim(master->FieldByName("relation_name").AsString());
    std::string source = master->FieldByName("trigger_source").AsString();
    std::string targetSource = QueryScalar(
        FTargetDB, "select rdb$trigger_source from rdb$triggers where rdb$trigger_name = :name",
        "name", UpperCase(name));
    if (name.empty() || Trim(source).empty()) continue;
    std::string rewritten = RewriteTriggerSource(source);
    // A target that holds the rewritten text is as up to date as one holding the master's.
    if (!targetSource.empty() && (targetSource == Trim(source) || targetSource == rewritten))
      continue;
    std::string event = TriggerEventText(master->FieldByName("trigger_type").AsInteger());
    if (event.empty()) continue;
    std::string activity =
        master->FieldByName("trigger_inactive").AsInteger() == 1 ? "INACTIVE" : "ACTIVE";
    std::string position = "POSITION " + master->FieldByName("trigger_sequence").AsString();
    std::string forClause = table.empty() ? "" : " FOR " + NormalizeName(table);
    // A changed trigger is replaced in one atomic statement: if the new text fails on the
    // target, the old trigger stays instead of being dropped beforehand.
    std::string verb = targetSource.empty() ? "CREATE TRIGGER " : "CREATE OR ALTER TRIGGER ";
    std::string body = SameText(Copy(rewritten, 1, 2), "AS") ? rewritten : "AS " + rewritten;
    AddPsqlBlock(AScript, verb + NormalizeName(name) + forClause + " " + activity + " " + event +
                              " " + position + " " + body);
    if (!targetSource.empty()) DoLog("Trigger diferente: " + name);
  }
  master.Finish();
}
