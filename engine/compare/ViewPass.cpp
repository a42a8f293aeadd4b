#include "catalog/CatalogQuery.h"
#include "text/TextRules.h"

void TDBStructureUpdater::CompareViews(TStrings& AScript) {
  DoLog("Comparando views...");
  TCatalogQuery master(FMasterDB,
                       "select trim(rdb$relation_name) relation_name, rdb$view_source "
                       "view_source from rdb$relations where rdb$view_blr is not null and "
                       "coalesce(rdb$system_flag, 0) = 0 order by rdb$relation_name");
  master.Open();
  for (; !master->Eof(); master->Next()) {
    std::string name = Trim(master->FieldByName("relation_name").AsString());
    std::string source = Trim(master->FieldByName("view_source").AsString());
    std::string targetSource = QueryScalar(
        FTargetDB, "select rdb$view_source from rdb$relations where rdb$relation_name = :name",
        "name", UpperCase(name));
    if (name.empty() || source.empty() || targetSource == source) continue;
    if (targetSource.empty()) {
      AddPsqlBlock(AScript,
                   Format("CREATE VIEW %s AS %s", NormalizeName(name).c_str(), source.c_str()));
      DoLog("View ausente: " + name);
    } else {
      AddPsqlBlock(AScript,
                   Format("ALTER VIEW %s AS %s", NormalizeName(name).c_str(), source.c_str()));
      DoLog("View diferente: " + name);
    }
  }
  master.Finish();
}
