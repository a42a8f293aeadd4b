/*
 * Turns the catalog's type descriptions into the SQL text of column, parameter and domain
 * definitions. DataTypeText does the core work: it chooses NUMERIC or DECIMAL or hands off to
 * FieldTypeToSQL, then adds the BLOB sub-type, character set, segment size and array bounds.
 * ColumnDefinition, ParameterType and DomainDefinition wrap that text with the domain, default,
 * NOT NULL and collation clauses. A column's or parameter's domain is found by name through
 * DomainOf, which raises EUpdaterError when the catalog lacks it. Clauses are joined through
 * Append, which skips an empty piece.
 */
#include "compare/TypeRendering.h"

#include "EUpdaterError.h"
#include "compare/SqlText.h"
#include "script/SqlNames.h"
#include "script/SqlScanner.h"
#include "text/TextRules.h"

namespace {

constexpr int kChar = 14;
constexpr int kVarchar = 37;
constexpr int kBlob = 261;
constexpr int kDefaultSegmentLength = 80;

// Scale is stored negative, so -scale is the number of decimal places. Sub-type 2 writes DECIMAL
// and any other writes NUMERIC: scale -2 with precision 0 on an INTEGER gives NUMERIC(9,2).
std::string ScaledNumber(int subType, int scale, int precision, int defaultPrecision) {
  int digits = precision > 0 ? precision : defaultPrecision;
  return Format(subType == 2 ? "DECIMAL(%d,%d)" : "NUMERIC(%d,%d)", digits, -scale);
}

// This needs both a NUMERIC or DECIMAL sub-type and decimal places, so sub-type 1 with scale 0
// stays INTEGER in FieldTypeToSQL.
bool IsScaled(int subType, int scale) {
  return (subType == 1 || subType == 2) && scale < 0;
}

const TDomain& DomainOf(const TCatalog& ACatalog, const std::string& AOwner,
                        const std::string& ADomain) {
  const TDomain* domain = ACatalog.FindDomain(ADomain);
  if (!domain)
    throw EUpdaterError(
        Format("Dominio %s de %s nao encontrado.", ADomain.c_str(), AOwner.c_str()));
  return *domain;
}

bool HasCharSet(const TFieldType& AType) {
  return AType.Type == kChar || AType.Type == kVarchar ||
         (AType.Type == kBlob && AType.SubType == 1);
}

// AAlways writes the clause even for the default set. A type without a character set, a negative
// id, or an id the catalog cannot name gives empty.
std::string CharSetClause(const TCatalog& ACatalog, const TFieldType& AType,
                          const std::string& ADefaultCharSet, bool AAlways) {
  if (!HasCharSet(AType) || AType.CharSetId < 0) return "";
  std::string name = ACatalog.CharSetName(AType.CharSetId);
  if (name.empty() || (!AAlways && name == ADefaultCharSet)) return "";
  return " CHARACTER SET " + name;
}

std::string Append(const std::string& AText, const std::string& AMore) {
  return AMore.empty() ? AText : JoinSql(AText, AMore);
}

}  // namespace

// ALength goes into CHAR and VARCHAR unchanged, so callers must pass characters, not bytes.
std::string FieldTypeToSQL(int AFieldType, int ASubType, int AScale, int ALength, int APrecision) {
  switch (AFieldType) {
    case 7:
      return IsScaled(ASubType, AScale) ? ScaledNumber(ASubType, AScale, APrecision, 4)
                                        : "SMALLINT";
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
    case kChar:
      return Format("CHAR(%d)", ALength);
    case 23:
      return "BOOLEAN";
    case 27:
      return "DOUBLE PRECISION";
    case 35:
      return "TIMESTAMP";
    case kVarchar:
      return Format("VARCHAR(%d)", ALength);
    case kBlob:
      return ASubType == 1 ? "BLOB SUB_TYPE TEXT" : "BLOB";
    default:
      throw EUpdaterError(Format("Tipo de campo Firebird nao suportado: %d", AFieldType));
  }
}

std::string DataTypeText(const TCatalog& ACatalog, const TFieldType& AType,
                         const std::string& ADefaultCharSet) {
  // The length starts as bytes and stays so for every type but CHAR and VARCHAR. For those two it
  // also stays bytes when neither CharLength nor a known character set gives characters.
  int length = AType.Length;
  // Text is declared in characters: the byte length is that times the bytes a character
  // takes in its character set.
  if (AType.Type == kChar || AType.Type == kVarchar) {
    if (AType.CharLength > 0) {
      length = AType.CharLength;
    } else if (const TCharacterSet* charSet = ACatalog.FindCharacterSet(AType.CharSetId)) {
      length = AType.Length / std::max(1, charSet->BytesPerCharacter);
    }
  }
  // An exact number is a NUMERIC or DECIMAL whenever its sub-type says so, with no decimal
  // places too, and whenever it has decimal places: a computed column's result type carries a
  // negative scale under sub-type 0.
  bool integer = AType.Type == 7 || AType.Type == 8 || AType.Type == 16;
  bool exact = integer && (AType.SubType == 1 || AType.SubType == 2 || AType.Scale < 0);
  std::string text =
      exact ? ScaledNumber(AType.SubType, AType.Scale, AType.Precision,
                           AType.Type == 7   ? 4
                           : AType.Type == 8 ? 9
                                             : 18)
            : FieldTypeToSQL(AType.Type, AType.SubType, AType.Scale, length, AType.Precision);
  // Any sub-type other than 0 or 1 replaces FieldTypeToSQL's text with its number, so a custom
  // BLOB keeps its code; only sub-type 1 can get a character set clause.
  if (AType.Type == kBlob && AType.SubType != 0 && AType.SubType != 1)
    text = Format("BLOB SUB_TYPE %d", AType.SubType);
  text += CharSetClause(ACatalog, AType, ADefaultCharSet, false);
  // A segment size of 80, zero or less is left unsaid.
  if (AType.Type == kBlob && AType.SegmentLength > 0 &&
      AType.SegmentLength != kDefaultSegmentLength)
    text += Format(" SEGMENT SIZE %d", AType.SegmentLength);
  if (!AType.Dimensions.empty()) {
    std::string bounds;
    // A lower bound of 1 is shortened to the upper bound alone: dimensions (1,10) and (0,5) give
    // [10, 0:5].
    for (const auto& [lower, upper] : AType.Dimensions)
      bounds += (bounds.empty() ? "" : ", ") +
                (lower == 1 ? std::to_string(upper) : Format("%d:%d", lower, upper));
    text += "[" + bounds + "]";
  }
  return text;
}

std::string CollationClause(const TCatalog& ACatalog, const TFieldType& AType, int ACollationId) {
  // Collation ids at or below 0, or types without a character set, give empty.
  if (!HasCharSet(AType) || ACollationId <= 0) return "";
  std::string name = ACatalog.CollationName(AType.CharSetId, ACollationId);
  return name.empty() ? "" : " COLLATE " + QuoteIdentifier(name);
}

std::string ComputedColumnType(const TCatalog& ACatalog, const TDomain& ADomain,
                               const std::string& ADefaultCharSet) {
  // A non-empty COLLATE for the domain's type empties the result, so ColumnDefinition writes
  // COMPUTED BY with no type.
  if (!CollationClause(ACatalog, ADomain.Type, ADomain.Type.CollationId).empty()) return "";
  return DataTypeText(ACatalog, ADomain.Type, ADefaultCharSet);
}

std::string ColumnDefinition(const TCatalog& ACatalog, const TColumn& AColumn, bool AWithNotNull,
                             const std::string& ADefaultCharSet) {
  const TDomain& domain = DomainOf(ACatalog, AColumn.Name, AColumn.Domain);
  std::string result = QuoteIdentifier(AColumn.Name) + " ";
  // A computed column returns here with its trimmed expression, so no identity, default, NOT NULL
  // or collation is appended.
  if (!Trim(domain.ComputedSource).empty()) {
    std::string type = ComputedColumnType(ACatalog, domain, ADefaultCharSet);
    return result + (type.empty() ? "" : type + " ") + "COMPUTED BY " + Trim(domain.ComputedSource);
  }
  // A user's domain is written by its name instead of its type, so the domain's own type, NOT NULL
  // and collation come with it.
  bool userDomain = !domain.IsImplicit();
  result += userDomain ? QuoteIdentifier(domain.Name)
                       : DataTypeText(ACatalog, domain.Type, ADefaultCharSet);
  if (AColumn.Identity) {
    result += " GENERATED BY DEFAULT AS IDENTITY";
    // A start of 0 writes no START WITH clause.
    if (AColumn.IdentityStart != 0)
      result += " (START WITH " + std::to_string(AColumn.IdentityStart) + ")";
  }
  result = Append(result, Trim(AColumn.DefaultSource));
  // A domain's NOT NULL comes with the domain.
  bool notNull = AColumn.NotNull || (!userDomain && domain.NotNull);
  // With AWithNotNull false, NOT NULL is left out even for a column that is not nullable.
  if (AWithNotNull && notNull) result = Append(result, "NOT NULL");
  // A COLLATE written for the column is kept as written, even one equal to its domain's own or
  // to its character set's default; without one, an implicit domain's collation is the
  // column's.
  if (AColumn.CollationId >= 0) {
    std::string name = ACatalog.CollationName(domain.Type.CharSetId, AColumn.CollationId);
    // An id the catalog cannot name, or a type without a character set, adds no COLLATE and also
    // skips the domain's collation, because this returns early.
    return HasCharSet(domain.Type) && !name.empty()
               ? Append(result, "COLLATE " + QuoteIdentifier(name))
               : result;
  }
  // For a user's domain -1 is passed, so nothing is added. The leading space that CollationClause
  // returns is trimmed off before Append.
  return Append(result, Trim(CollationClause(ACatalog, domain.Type,
                                             userDomain ? -1 : domain.Type.CollationId)));
}

std::string ParameterType(const TCatalog& ACatalog, const TParameter& AParameter,
                          const std::string& ADefaultCharSet) {
  const TDomain& domain = DomainOf(ACatalog, AParameter.Name, AParameter.Domain);
  std::string result;
  // TYPE OF COLUMN wins when a field is given, then TYPE OF a domain, then a user's domain name.
  // Only an implicit domain spells out its data type.
  if (AParameter.TypeOf && !AParameter.TypeOfField.empty())
    result += "TYPE OF COLUMN " + QuoteIdentifier(AParameter.TypeOfRelation) + "." +
              QuoteIdentifier(AParameter.TypeOfField);
  else if (AParameter.TypeOf)
    result += "TYPE OF " + QuoteIdentifier(domain.Name);
  else if (!domain.IsImplicit())
    result += QuoteIdentifier(domain.Name);
  else
    result += DataTypeText(ACatalog, domain.Type, ADefaultCharSet);
  if (AParameter.NotNull) result += " NOT NULL";
  // The parameter's own collation wins; otherwise an implicit domain's is used. A user's domain
  // gives -1, so CollationClause writes nothing.
  int collation = AParameter.CollationId >= 0
                      ? AParameter.CollationId
                      : (domain.IsImplicit() ? domain.Type.CollationId : -1);
  return result + CollationClause(ACatalog, domain.Type, collation);
}

std::string ParameterDefinition(const TCatalog& ACatalog, const TParameter& AParameter,
                                const std::string& ADefaultCharSet) {
  // The default source is trimmed; with none, the definition is just the name and type.
  return Append(
      QuoteIdentifier(AParameter.Name) + " " + ParameterType(ACatalog, AParameter, ADefaultCharSet),
      Trim(AParameter.DefaultSource));
}

std::string ParameterList(const TCatalog& ACatalog, const TProcedure& AProcedure, int AKind,
                          const std::string& ADefaultCharSet) {
  std::vector<std::string> items;
  // Parameters keep the procedure's order, and those of any other kind are skipped.
  for (const auto& parameter : AProcedure.Parameters)
    if (parameter.Kind == AKind)
      items.push_back(ParameterDefinition(ACatalog, parameter, ADefaultCharSet));
  return JoinItems(items);
}

std::string DomainDefinition(const TCatalog& ACatalog, const TDomain& ADomain,
                             const std::string& ADefaultCharSet) {
  // The check source is appended as stored, after the default and NOT NULL and before the
  // collation.
  std::string result = DataTypeText(ACatalog, ADomain.Type, ADefaultCharSet);
  result = Append(result, Trim(ADomain.DefaultSource));
  if (ADomain.NotNull) result = Append(result, "NOT NULL");
  result = Append(result, Trim(ADomain.CheckSource));
  return Append(result, Trim(CollationClause(ACatalog, ADomain.Type, ADomain.Type.CollationId)));
}
