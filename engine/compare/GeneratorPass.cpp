#include "catalog/CatalogQuery.h"
#include "text/TextRules.h"

void TDBStructureUpdater::CompareGenerators(TStrings& AScript) {
  DoLog("Comparando generators/sequences...");
  TCatalogQuery master(FMasterDB,
                       "select trim(rdb$generator_name) generator_name from rdb$generators "
                       "where coalesce(rdb$system_flag, 0) = 0 order by rdb$generator_name");
  master.Open();
  for (; !master->Eof(); master->Next()) {
    std::string name = Trim(master->FieldByName("generator_name").AsString());
    if (name.empty() || IsSystemName(name)) continue;
    if (QueryExists(FTargetDB,
                    "select rdb$generator_name from rdb$generators where rdb$generator_name = "
                    ":name",
                    "name", UpperCase(name)))
      continue;
    AddStatement(AScript, "CREATE GENERATOR " + NormalizeName(name));
    DoLog("Generator ausente: " + name);
  }
  master.Finish();
}
