#include "catalog/CatalogQuery.h"
#include "compare/SegmentQuery.h"
#include "text/TextRules.h"

std::string ReadIndexSegments(fb::TFbStatement& ASegments, const std::string& AIndexName,
                              TStrings* ANames) {
  ASegments.Close();
  ASegments.SetParamString("index_name", AIndexName);
  ASegments.ExecQuery();
  if (ANames) ANames->Clear();
  std::string joined;
  for (; !ASegments.Eof(); ASegments.Next()) {
    std::string column = Trim(ASegments.FieldByName("field_name").AsString());
    if (ANames) ANames->Add(column);
    if (!joined.empty()) joined += ", ";
    joined += column;
  }
  return joined;
}

void TDBStructureUpdater::CompareIndices(TStrings& AScript) {
  DoLog("Comparando indices...");
  TCatalogQuery master(
      FMasterDB,
      "select trim(i.rdb$index_name) index_name, trim(i.rdb$relation_name) relation_name, "
      "coalesce(i.rdb$unique_flag, 0) unique_flag, coalesce(i.rdb$index_type, 0) index_type, "
      "i.rdb$expression_source expression_source from rdb$indices i left join "
      "rdb$relation_constraints rc on rc.rdb$index_name = i.rdb$index_name where "
      "coalesce(i.rdb$system_flag, 0) = 0 and rc.rdb$constraint_name is null order by "
      "i.rdb$index_name");
  fb::TFbStatement segments;
  segments.SetDatabase(FMasterDB);
  segments.SetTransaction(&master.Transaction());
  segments.SetSQL(kSegmentQuery);
  master.Open();
  for (; !master->Eof(); master->Next()) {
    std::string index = Trim(master->FieldByName("index_name").AsString());
    std::string table = Trim(master->FieldByName("relation_name").AsString());
    if (index.empty()) continue;
    if (QueryExists(FTargetDB, "select rdb$index_name from rdb$indices where rdb$index_name = :name",
                    "name", UpperCase(index)))
      continue;
    std::string unique = master->FieldByName("unique_flag").AsInteger() == 1 ? "UNIQUE " : "";
    std::string descending =
        master->FieldByName("index_type").AsInteger() == 1 ? "DESCENDING " : "";
    std::string expression = Trim(master->FieldByName("expression_source").AsString());
    std::string statement;
    if (!expression.empty()) {
      statement = Format("CREATE %s%sINDEX %s ON %s COMPUTED BY (%s)", unique.c_str(),
                         descending.c_str(), NormalizeName(index).c_str(),
                         NormalizeName(table).c_str(), expression.c_str());
    } else {
      std::string columns = ReadIndexSegments(segments, index, nullptr);
      statement = Format("CREATE %s%sINDEX %s ON %s (%s)", unique.c_str(), descending.c_str(),
                         NormalizeName(index).c_str(), NormalizeName(table).c_str(),
                         columns.c_str());
    }
    AddStatement(AScript, statement);
    DoLog("Indice ausente: " + index);
  }
  segments.Close();
  master.Finish();
}
