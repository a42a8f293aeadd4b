#include "compare/TypeRendering.h"

#include "EUpdaterError.h"
#include "script/SqlNames.h"
#include "script/SqlScanner.h"
#include "text/TextRules.h"

namespace {

std::string ScaledNumber(int subType, int scale, int precision, int defaultPrecision) {
  int digits = precision > 0 ? precision : defaultPrecision;
  return Format(subType == 2 ? "DECIMAL(%d,%d)" : "NUMERIC(%d,%d)", digits, -scale);
}

bool IsScaled(int subType, int scale) { return (subType == 1 || subType == 2) && scale < 0; }

const TDomain& DomainOf(const TCatalog& ACatalog, const std::string& AOwner, const std::string& ADomain) {
  const TDomain* domain = ACatalog.FindDomain(ADomain);
  if (!domain)
    throw EUpdaterError(Format("Dominio %s de %s nao encontrado.", ADomain.c_str(), AOwner.c_str()));
  return *domain;
}

std::string TypeText(const TFieldType& AType) {
  return FieldTypeToSQL(AType.Type, AType.SubType, AType.Scale, AType.Length, AType.Precision);
}

}  // namespace

std::string FieldTypeToSQL(int AFieldType, int ASubType, int AScale, int ALength, int APrecision) {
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
    case 23:
      return "BOOLEAN";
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

std::string ColumnDefinition(const TCatalog& ACatalog, const TColumn& AColumn, bool AWithNotNull) {
  const TDomain& domain = DomainOf(ACatalog, AColumn.Name, AColumn.Domain);
  std::string result = QuoteIdentifier(AColumn.Name) + " " + TypeText(domain.Type);
  std::string defaultSource = Trim(AColumn.DefaultSource);
  if (!defaultSource.empty()) result = JoinSql(result, defaultSource);
  if (AWithNotNull && (AColumn.NotNull || domain.NotNull)) result = JoinSql(result, "NOT NULL");
  return result;
}

std::string ParameterList(const TCatalog& ACatalog, const TProcedure& AProcedure, int AKind) {
  std::string result;
  for (const auto& parameter : AProcedure.Parameters) {
    if (parameter.Kind != AKind) continue;
    const TDomain& domain = DomainOf(ACatalog, AProcedure.Name + "." + parameter.Name, parameter.Domain);
    if (!result.empty()) result += ", ";
    result += QuoteIdentifier(parameter.Name) + " " + TypeText(domain.Type);
  }
  return result;
}
