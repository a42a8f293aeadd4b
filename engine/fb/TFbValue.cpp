/*
 * Builds values from strings, integers or raw message bytes and reads them back as text or
 * integers, choosing the conversion by the stored SQL type. The factories only fill the private
 * fields. AsString and AsInteger read the raw bytes through ReadRaw and RawInteger, and apply the
 * scale or format dates and times through Util(). AsInteger falls back to parsing AsString's text
 * for types without a numeric reading.
 */
#include "TFbValue.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FbApi.h"

namespace fb {

namespace {

template <class T>
T ReadRaw(const std::string& data) {
  T value{};
  // At most sizeof(T) bytes are copied, so data shorter than T leaves the remaining bytes zero,
  // and empty data reads as 0.
  std::memcpy(&value, data.data(), std::min(sizeof(T), data.size()));
  return value;
}

// Reads the stored integer by its width, before any scale is applied; types other than these three
// read as 0.
std::int64_t RawInteger(const TFbValue& v) {
  switch (v.SqlType()) {
    case TFbValue::kShort:
      return ReadRaw<std::int16_t>(v.Data());
    case TFbValue::kLong:
      return ReadRaw<std::int32_t>(v.Data());
    case TFbValue::kInt64:
      return ReadRaw<std::int64_t>(v.Data());
    default:
      return 0;
  }
}

std::string ScaledDecimal(std::int64_t raw, int scale) {
  // A non-negative scale appends zeros: raw 12 with scale 2 gives "1200", while raw 0 stays "0"
  // rather than "000".
  if (scale >= 0) {
    std::string text = std::to_string(raw);
    if (raw != 0) text.append(static_cast<size_t>(scale), '0');
    return text;
  }
  bool negative = raw < 0;
  // Work on the magnitude as unsigned so INT64_MIN does not overflow.
  std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(raw) : raw;
  std::string digits = std::to_string(magnitude);
  size_t places = static_cast<size_t>(-scale);
  // Zeros are padded so at least one digit stays before the point: raw -5, scale -3 gives "5",
  // then "0005", then "0.005", and finally "-0.005".
  if (digits.size() <= places) digits.insert(0, places - digits.size() + 1, '0');
  digits.insert(digits.size() - places, ".");
  return negative ? "-" + digits : digits;
}

std::string FormatDate(ISC_DATE date) {
  unsigned year = 0, month = 0, day = 0;
  Util()->decodeDate(date, &year, &month, &day);
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%04u-%02u-%02u", year, month, day);
  return buffer;
}

std::string FormatTime(ISC_TIME time) {
  unsigned hours = 0, minutes = 0, seconds = 0, fractions = 0;
  Util()->decodeTime(time, &hours, &minutes, &seconds, &fractions);
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%02u:%02u:%02u.%04u", hours, minutes, seconds,
                fractions);
  return buffer;
}

std::string FormatDouble(double value) {
  char buffer[64];
  // Seventeen significant digits are enough for the text to read back as the same double.
  std::snprintf(buffer, sizeof(buffer), "%.17g", value);
  return buffer;
}

}  // namespace

TFbValue TFbValue::Null() { return TFbValue(); }

TFbValue TFbValue::FromString(const std::string& text) {
  TFbValue v;
  v.FNull = false;
  // A string value is stored as VARYING with its byte length, and is flagged so that binding can
  // adopt the parameter's own type.
  v.FPlainText = true;
  v.FSqlType = kVarying;
  v.FLength = static_cast<unsigned>(text.size());
  v.FData = text;
  return v;
}

TFbValue TFbValue::FromInteger(std::int64_t value) {
  TFbValue v;
  v.FNull = false;
  v.FPlainInteger = true;
  v.FSqlType = kInt64;
  v.FLength = sizeof(value);
  // The int64 is stored in host byte order with scale 0, which is the layout RawInteger reads back
  // for kInt64.
  v.FData.assign(reinterpret_cast<const char*>(&value), sizeof(value));
  return v;
}

TFbValue TFbValue::FromRaw(unsigned sqlType, int subType, int scale, unsigned length,
                           unsigned charSet, std::string data) {
  TFbValue v;
  v.FNull = false;
  v.FSqlType = sqlType;
  v.FSubType = subType;
  v.FScale = scale;
  v.FLength = length;
  v.FCharSet = charSet;
  v.FData = std::move(data);
  return v;
}

std::string TFbValue::AsString() const {
  if (FNull) return {};
  switch (FSqlType) {
    case kText:
    case kVarying:
    case kBlob:
      return FData;
    case kShort:
    case kLong:
    case kInt64:
      return ScaledDecimal(RawInteger(*this), FScale);
    case kFloat:
      return FormatDouble(ReadRaw<float>(FData));
    case kDouble:
      return FormatDouble(ReadRaw<double>(FData));
    case kDate:
      return FormatDate(ReadRaw<ISC_DATE>(FData));
    case kTime:
      return FormatTime(ReadRaw<ISC_TIME>(FData));
    case kTimestamp: {
      auto stamp = ReadRaw<ISC_TIMESTAMP>(FData);
      // A timestamp is written as its date, one space, then its time, using the same formats as
      // DATE and TIME.
      return FormatDate(stamp.timestamp_date) + " " + FormatTime(stamp.timestamp_time);
    }
    case kBoolean:
      return ReadRaw<unsigned char>(FData) ? "TRUE" : "FALSE";
    default:
      // Unknown types hand back their raw bytes unchanged.
      return FData;
  }
}

std::int64_t TFbValue::AsInteger() const {
  if (FNull) return 0;
  switch (FSqlType) {
    case kShort:
    case kLong:
    case kInt64: {
      std::int64_t raw = RawInteger(*this);
      // The scale is undone by integer division, which truncates toward zero: raw 12345 with scale
      // -2 gives 123, and -12345 gives -123. A positive scale multiplies instead, so raw 7 with
      // scale 2 gives 700.
      for (int i = FScale; i < 0; ++i) raw /= 10;
      for (int i = 0; i < FScale; ++i) raw *= 10;
      return raw;
    }
    case kFloat:
      // Casting a float or double to an integer drops the fraction toward zero, so 2.9 gives 2 and
      // -2.9 gives -2.
      return static_cast<std::int64_t>(ReadRaw<float>(FData));
    case kDouble:
      return static_cast<std::int64_t>(ReadRaw<double>(FData));
    case kBoolean:
      return ReadRaw<unsigned char>(FData) ? 1 : 0;
    default: {
      std::string text = AsString();
      size_t begin = text.find_first_not_of(" \t\r\n");
      size_t end = text.find_last_not_of(" \t\r\n");
      // Text that is empty or made only of whitespace is rejected before parsing.
      if (begin == std::string::npos) throw EFirebirdError("'' is not a valid integer value", 0);
      std::string trimmed = text.substr(begin, end - begin + 1);
      errno = 0;
      char* stop = nullptr;
      long long value = std::strtoll(trimmed.c_str(), &stop, 10);
      // errno catches values out of range, and stop must reach the end of the text, so "12abc" and
      // "1.5" both raise an error.
      if (errno != 0 || *stop != '\0')
        throw EFirebirdError("'" + trimmed + "' is not a valid integer value", 0);
      return value;
    }
  }
}

}  // namespace fb
