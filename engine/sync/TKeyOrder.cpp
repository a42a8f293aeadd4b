/*
 * Orders packed rows by a table's key columns the way the select built by OrderBy orders them on
 * the server, so that two key-ordered streams can be merged. The constructor records each key
 * column's name, position, text flag, pad character and wire type once. Compare then walks those
 * keys in order: NULL comes before any value, text keys are ordered by TextOrder on their bytes
 * with the pad stripped, and other keys by ValueOrder on their raw wire bytes.
 */
#include "sync/TKeyOrder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "TFbValue.h"
#include "compare/SqlText.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

namespace {

// The character set id taken as OCTETS: its text keys pad with NUL bytes rather than blanks.
constexpr int kOctets = 1;

template <class T>
T Read(std::string_view ABytes) {
  // A value shorter than T fills only the first bytes; the rest stay zero.
  T value{};
  std::memcpy(&value, ABytes.data(), std::min(sizeof(T), ABytes.size()));
  return value;
}

template <class T>
int Order(T A, T B) {
  return A < B ? -1 : (B < A ? 1 : 0);
}

std::string_view WithoutPad(std::string_view AText, char APad) {
  while (!AText.empty() && AText.back() == APad) AText.remove_suffix(1);
  return AText;
}

// The order of A and B each followed by 0x01, the shorter padded with NUL bytes: OCTETS' order.
int TextOrder(std::string_view A, std::string_view B) {
  // One position past the longer string reaches the longer one's 0x01. "A" against "AB" meets 0x01
  // against 'B' at position 1, so "A" comes first. "A" against "A\0" meets 0x01 against 0, so
  // "A\0" comes first.
  const size_t end = std::max(A.size(), B.size()) + 1;
  for (size_t i = 0; i < end; ++i) {
    auto at = [i](std::string_view S) {
      return i < S.size() ? static_cast<unsigned char>(S[i]) : (i == S.size() ? 1u : 0u);
    };
    unsigned a = at(A), b = at(B);
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

int ValueOrder(const fb::TFbFieldType& AType, std::string_view A, std::string_view B) {
  switch (AType.Type) {
    case fb::TFbValue::kShort:
      return Order(Read<std::int16_t>(A), Read<std::int16_t>(B));
    case fb::TFbValue::kLong:
    case fb::TFbValue::kDate:
      return Order(Read<std::int32_t>(A), Read<std::int32_t>(B));
    case fb::TFbValue::kInt64:
      return Order(Read<std::int64_t>(A), Read<std::int64_t>(B));
    case fb::TFbValue::kTime:
      return Order(Read<std::uint32_t>(A), Read<std::uint32_t>(B));
    // A timestamp's first four bytes are its date and the next four its time, so the time decides
    // only between equal dates.
    case fb::TFbValue::kTimestamp: {
      int date = Order(Read<std::int32_t>(A), Read<std::int32_t>(B));
      return date ? date
                  : Order(Read<std::uint32_t>(A.substr(4)), Read<std::uint32_t>(B.substr(4)));
    }
    case fb::TFbValue::kBoolean:
      return Order(Read<std::uint8_t>(A), Read<std::uint8_t>(B));
    case fb::TFbValue::kFloat:
      return Order(Read<float>(A), Read<float>(B));
    case fb::TFbValue::kDouble:
      return Order(Read<double>(A), Read<double>(B));
    default:
      return TextOrder(A, B);
  }
}

// These types pass Exact on their own; float, double and every other type make it false.
bool ExactType(unsigned AType) {
  switch (AType) {
    case fb::TFbValue::kShort:
    case fb::TFbValue::kLong:
    case fb::TFbValue::kInt64:
    case fb::TFbValue::kDate:
    case fb::TFbValue::kTime:
    case fb::TFbValue::kTimestamp:
    case fb::TFbValue::kBoolean:
      return true;
    default:
      return false;
  }
}

}  // namespace

TKeyOrder::TKeyOrder(const TSyncTable& ATable) {
  for (size_t k = 0; k < ATable.KeyColumns.size(); ++k) {
    const TSyncColumn& column = ATable.Columns[ATable.KeyColumns[k]];
    TKey key{column.Name,   ATable.KeyColumns[k],
             column.Text,   column.CharSetId == kOctets ? '\0' : ' ',
             column.Length, column.Wire};
    FKeys.push_back(key);
  }
}

bool TKeyOrder::Exact(const std::function<bool(const std::string& AColumn)>& ABytewise) const {
  for (const TKey& key : FKeys)
    if (key.Text ? !ABytewise(key.Name) : !ExactType(key.Wire.Type)) return false;
  return true;
}

std::string TKeyOrder::OrderBy(const TSyncTable& ATable) {
  std::vector<std::string> items;
  for (size_t k : ATable.KeyColumns) {
    const TSyncColumn& column = ATable.Columns[k];
    const std::string name = QuoteIdentifier(column.Name);
    items.push_back(
        column.Text
            ? Format("CAST(TRIM(TRAILING FROM %s) AS VARCHAR(%u) CHARACTER SET OCTETS) || x'01'",
                     name.c_str(), std::max(1u, column.Length))
            : name);
  }
  return JoinItems(items);
}

int TKeyOrder::Compare(const TRowFields& A, const TRowFields& B) const {
  for (const TKey& key : FKeys) {
    bool nullA = A.IsNull(key.Column), nullB = B.IsNull(key.Column);
    if (nullA || nullB) {
      if (nullA != nullB) return nullA ? -1 : 1;
      continue;
    }
    int order = key.Text ? TextOrder(WithoutPad(A.Value(key.Column), key.Pad),
                                     WithoutPad(B.Value(key.Column), key.Pad))
                         : ValueOrder(key.Wire, A.Value(key.Column), B.Value(key.Column));
    if (order) return order;
  }
  return 0;
}

std::string TKeyOrder::Describe(const TRowFields& ARow) const {
  std::string text;
  for (const TKey& key : FKeys) {
    std::string value = "NULL";
    if (!ARow.IsNull(key.Column)) {
      const fb::TFbFieldType& wire = key.Wire;
      value = fb::TFbValue::FromRaw(wire.Type, wire.SubType, wire.Scale, wire.Length, wire.CharSet,
                                    std::string(ARow.Value(key.Column)))
                  .AsString();
      if (key.Text) value = "'" + value + "'";
    }
    text += (text.empty() ? "" : ", ") + key.Name + "=" + value;
  }
  return text;
}
