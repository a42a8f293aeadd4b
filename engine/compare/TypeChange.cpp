/*
 * Decides whether a target column's type can be changed into the master's. CompareTypes first
 * renders both types with DataTypeText under the target's default character set and returns Same
 * when the texts are equal. Otherwise it refuses arrays, then judges the rest by kind: text, exact
 * numbers, plain integers, and FLOAT to DOUBLE PRECISION, each with its own rule for a widening.
 * Anything that falls past these is Refused. The codes follow FieldTypeToSQL: 14 CHAR, 37 VARCHAR,
 * and 7, 8, 16 SMALLINT, INTEGER, BIGINT.
 */
#include "compare/TypeChange.h"

#include "compare/TypeRendering.h"

namespace {

bool IsText(const TFieldType& AType) {
  return AType.Type == 14 || AType.Type == 37;
}
bool IsInteger(const TFieldType& AType) {
  return AType.Type == 7 || AType.Type == 8 || AType.Type == 16;
}
bool IsExact(const TFieldType& AType) {
  // This is the same test DataTypeText uses to write NUMERIC or DECIMAL: a NUMERIC or DECIMAL
  // sub-type, or any decimal places.
  return IsInteger(AType) && ((AType.SubType == 1 || AType.SubType == 2) || AType.Scale < 0);
}

int IntegerRank(const TFieldType& AType) {
  return AType.Type == 7 ? 1 : AType.Type == 8 ? 2 : 3;
}

// Without a stored precision, the digits fall back to the defaults DataTypeText passes to
// ScaledNumber: 4, 9 or 18.
int Precision(const TFieldType& AType) {
  if (AType.Precision > 0) return AType.Precision;
  return AType.Type == 7 ? 4 : AType.Type == 8 ? 9 : 18;
}

// With no CharLength, the byte length is divided by the set's bytes per character, and an unknown
// set or a count below 1 counts as 1: 40 bytes in a 4-byte set give 10.
int Characters(const TCatalog& ACatalog, const TFieldType& AType) {
  if (AType.CharLength > 0) return AType.CharLength;
  const TCharacterSet* charSet = ACatalog.FindCharacterSet(AType.CharSetId);
  return AType.Length / (charSet ? std::max(1, charSet->BytesPerCharacter) : 1);
}

}  // namespace

TTypeChange CompareTypes(const TCatalog& AMaster, const TFieldType& AMasterType,
                         const TCatalog& ATarget, const TFieldType& ATargetType) {
  const std::string charSet = ATarget.DefaultCharSet;
  if (DataTypeText(AMaster, AMasterType, charSet) == DataTypeText(ATarget, ATargetType, charSet))
    return TTypeChange::Same;
  if (!AMasterType.Dimensions.empty() || !ATargetType.Dimensions.empty())
    return TTypeChange::Refused;
  if (IsText(AMasterType) && IsText(ATargetType)) {
    bool sameCharSet =
        AMaster.CharSetName(AMasterType.CharSetId) == ATarget.CharSetName(ATargetType.CharSetId);
    // CHAR may become VARCHAR, but not the reverse, since a VARCHAR master accepts either target
    // kind.
    bool kindAllowed = AMasterType.Type == ATargetType.Type || AMasterType.Type == 37;
    bool longer = Characters(AMaster, AMasterType) >= Characters(ATarget, ATargetType);
    return sameCharSet && kindAllowed && longer ? TTypeChange::Widening : TTypeChange::Refused;
  }
  // Once either side is exact, both must be integer codes of equal scale, with the master no lower
  // in precision or rank. NUMERIC(9,2) on INTEGER to NUMERIC(18,2) on BIGINT widens; NUMERIC(9,2)
  // to NUMERIC(9,3) is refused.
  if (IsExact(AMasterType) || IsExact(ATargetType)) {
    bool bothExactOrInteger = IsInteger(AMasterType) && IsInteger(ATargetType);
    bool sameScale = AMasterType.Scale == ATargetType.Scale;
    bool wider = Precision(AMasterType) >= Precision(ATargetType) &&
                 IntegerRank(AMasterType) >= IntegerRank(ATargetType);
    return bothExactOrInteger && sameScale && wider ? TTypeChange::Widening : TTypeChange::Refused;
  }
  if (IsInteger(AMasterType) && IsInteger(ATargetType))
    return IntegerRank(AMasterType) >= IntegerRank(ATargetType) ? TTypeChange::Widening
                                                                : TTypeChange::Refused;
  // Only FLOAT in the target widens, into DOUBLE PRECISION in the master.
  if (AMasterType.Type == 27 && ATargetType.Type == 10) return TTypeChange::Widening;
  return TTypeChange::Refused;
}
