#pragma once

#include <cstdint>
#include <string>

namespace fb {

// One column or parameter value with the type the server described for it. Values read
// from a row keep their type, so writing one into a parameter hands the server the same
// bytes it gave (no client-side conversion). BLOB values hold their whole content.
class TFbValue {
 public:
  // SQL type codes of the message layer (without the nullable bit).
  enum : unsigned {
    kText = 452,
    kVarying = 448,
    kShort = 500,
    kLong = 496,
    kInt64 = 580,
    kFloat = 482,
    kDouble = 480,
    kDate = 570,
    kTime = 560,
    kTimestamp = 510,
    kBlob = 520,
    kBoolean = 32764,
    kNull = 32766,
  };

  TFbValue() = default;
  static TFbValue Null();
  static TFbValue FromString(const std::string& text);
  static TFbValue FromInteger(std::int64_t value);
  // A value of a given type made from its raw message bytes (BLOB: its content).
  static TFbValue FromRaw(unsigned sqlType, int subType, int scale, unsigned length,
                          unsigned charSet, std::string data);

  bool IsNull() const { return FNull; }
  // Text of the value: the bytes of text and BLOB values, decimal text of numbers (with the
  // scale applied), ISO dates and times. NULL reads as empty text.
  std::string AsString() const;
  // The value as an integer: numbers without their fraction, text parsed as a decimal
  // integer. NULL reads as 0. Raises EFirebirdError for text that is not a number.
  std::int64_t AsInteger() const;

  unsigned SqlType() const { return FSqlType; }
  int SubType() const { return FSubType; }
  int Scale() const { return FScale; }
  unsigned Length() const { return FLength; }
  unsigned CharSet() const { return FCharSet; }
  const std::string& Data() const { return FData; }
  // Made by FromString: its type is taken from the parameter it is bound to.
  bool IsPlainText() const { return FPlainText; }
  bool IsPlainInteger() const { return FPlainInteger; }

 private:
  bool FNull = true;
  bool FPlainText = false;
  bool FPlainInteger = false;
  unsigned FSqlType = kNull;
  int FSubType = 0;
  int FScale = 0;
  unsigned FLength = 0;
  unsigned FCharSet = 0;
  std::string FData;
};

}  // namespace fb
