#include "catalog/CatalogQuery.h"
#include "script/SqlScanner.h"
#include "EUpdaterError.h"
#include "text/TextRules.h"

namespace {

std::string ScaledNumber(int subType, int scale, int precision, int defaultPrecision) {
  int digits = precision > 0 ? precision : defaultPrecision;
  return Format(subType == 2 ? "DECIMAL(%d,%d)" : "NUMERIC(%d,%d)", digits, -scale);
}

bool IsScaled(int subType, int scale) { return (subType == 1 || subType == 2) && scale < 0; }

int IntegerColumn(const fb::TFbStatement& AQuery, const char* AName) {
  return static_cast<int>(AQuery.FieldByName(AName).AsInteger());
}

}  // namespace

// The type text of the current row of a column or parameter query, whose type columns
// carry the aliases field_type, field_sub_type, field_scale, field_length, field_precision.
std::string TDBStructureUpdater::RowTypeToSQL(const fb::TFbStatement& AQuery) {
  return FieldTypeToSQL(IntegerColumn(AQuery, "field_type"), IntegerColumn(AQuery, "field_sub_type"),
                        IntegerColumn(AQuery, "field_scale"), IntegerColumn(AQuery, "field_length"),
                        IntegerColumn(AQuery, "field_precision"));
}

std::string TDBStructureUpdater::FieldTypeToSQL(int AFieldType, int ASubType, int AScale,
                                                int ALength, int APrecision) {
  switch (AFieldType) {
    case 7:
      return IsScaled(ASubType, AScale) ? ScaledNumber(ASubType, AScale, APrecision, 4) : "SMALLINT";
    case 8:
      return IsScaled(ASubType, AScale) ? ScaledNumber(ASubType, AScale, APrecision, 9) : "INTEGER";
    case 16:
      return IsScaled(ASubType, AScale) ? ScaledNumber(ASubType, AScale, APrecision, 18) : "BIGINT";
    case 10:
      return "FLOAT";
    case 12:
      return "DATE";
    case 13:
      return "TIME";
    case 14:
      return Format("CHAR(%d)", ALength);
    case 27:
      return "DOUBLE PRECISION";
    case 35:
      return "TIMESTAMP";
    case 37:
      return Format("VARCHAR(%d)", ALength);
    case 261:
      return ASubType == 1 ? "BLOB SUB_TYPE TEXT" : "BLOB";
    default:
      throw EUpdaterError(Format("Tipo de campo Firebird nao suportado: %d", AFieldType));
  }
}

std::string TDBStructureUpdater::GetFieldDefinition(fb::TFbConnection* ADatabase,
                                                    const std::string& ATableName,
                                                    const std::string& AFieldName,
                                                    bool AWithNotNull) {
  TCatalogQuery query(
      ADatabase,
      "select trim(rf.rdb$field_name) field_name, f.rdb$field_type field_type, "
      "coalesce(f.rdb$field_sub_type, 0) field_sub_type, coalesce(f.rdb$field_scale, 0) "
      "field_scale, coalesce(f.rdb$field_length, 0) field_length, "
      "coalesce(f.rdb$field_precision, 0) field_precision, coalesce(rf.rdb$null_flag, "
      "f.rdb$null_flag, 0) null_flag, rf.rdb$default_source default_source from "
      "rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
      "where rf.rdb$relation_name = :table_name and rf.rdb$field_name = :field_name");
  query->SetParamString("table_name", UpperCase(ATableName));
  query->SetParamString("field_name", UpperCase(AFieldName));
  query.Open();
  if (query->Eof())
    throw EUpdaterError(Format("Campo %s.%s nao encontrado no master.", ATableName.c_str(),
                               AFieldName.c_str()));
  std::string name = Trim(query->FieldByName("field_name").AsString());
  std::string defaultSource = Trim(query->FieldByName("default_source").AsString());
  std::string result = NormalizeName(name) + " " + RowTypeToSQL(query.Statement());
  if (!defaultSource.empty()) result = JoinSql(result, defaultSource);
  if (AWithNotNull && IntegerColumn(query.Statement(), "null_flag") == 1)
    result = JoinSql(result, "NOT NULL");
  query.Finish();
  return result;
}

std::string TDBStructureUpdater::GetProcedureParams(const std::string& AProcedureName,
                                                    int AParamType) {
  TCatalogQuery query(
      FMasterDB,
      "select trim(pp.rdb$parameter_name) parameter_name, f.rdb$field_type field_type, "
      "coalesce(f.rdb$field_sub_type, 0) field_sub_type, coalesce(f.rdb$field_scale, 0) "
      "field_scale, coalesce(f.rdb$field_length, 0) field_length, "
      "coalesce(f.rdb$field_precision, 0) field_precision from rdb$procedure_parameters pp "
      "join rdb$fields f on f.rdb$field_name = pp.rdb$field_source where "
      "pp.rdb$procedure_name = :procedure_name and pp.rdb$parameter_type = :param_type order "
      "by pp.rdb$parameter_number");
  query->SetParamString("procedure_name", UpperCase(AProcedureName));
  query->SetParamInteger("param_type", AParamType);
  query.Open();
  std::string result;
  while (!query->Eof()) {
    std::string name = Trim(query->FieldByName("parameter_name").AsString());
    if (!result.empty()) result += ", ";
    result += NormalizeName(name) + " " + RowTypeToSQL(query.Statement());
    query->Next();
  }
  query.Finish();
  return result;
}
