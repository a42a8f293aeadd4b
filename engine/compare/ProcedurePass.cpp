#include "catalog/CatalogQuery.h"
#include "text/TextRules.h"

void TDBStructureUpdater::CompareProcedures(TStrings& AScript) {
  DoLog("Comparando procedures...");
  TCatalogQuery master(FMasterDB,
                       "select trim(rdb$procedure_name) procedure_name, rdb$procedure_source "
                       "procedure_source from rdb$procedures where coalesce(rdb$system_flag, "
                       "0) = 0 order by rdb$procedure_name");
  master.Open();
  for (; !master->Eof(); master->Next()) {
    std::string name = Trim(master->FieldByName("procedure_name").AsString());
    std::string source = Trim(master->FieldByName("procedure_source").AsString());
    std::string targetSource = QueryScalar(
        FTargetDB,
        "select rdb$procedure_source from rdb$procedures where rdb$procedure_name = :name",
        "name", UpperCase(name));
    if (name.empty() || source.empty()) continue;
    if (!targetSource.empty() && targetSource == source) continue;
    std::string inputs = GetProcedureParams(name, 0);
    std::string outputs = GetProcedureParams(name, 1);
    std::string head = (targetSource.empty() ? "CREATE PROCEDURE " : "CREATE OR ALTER PROCEDURE ") +
                       NormalizeName(name);
    if (!inputs.empty()) head += " (" + inputs + ")";
    if (!outputs.empty()) head += " RETURNS (" + outputs + ")";
    AddPsqlBlock(AScript, head + " AS " + source);
    DoLog((targetSource.empty() ? "Procedure ausente: " : "Procedure diferente: ") + name);
  }
  master.Finish();
}
