#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
}  // namespace Firebird

namespace fb {

class TFbConnection;
class TFbTransaction;

// The type of one field of a message (a column of a row, a parameter), in TFbValue's type codes.
struct TFbFieldType {
  unsigned Type = 0;  // without the nullable bit
  int SubType = 0;
  int Scale = 0;
  unsigned Length = 0;  // bytes; a VARCHAR's without its 2-byte length word
  unsigned CharSet = 0;
  bool operator==(const TFbFieldType&) const = default;
};

// A query whose rows are read straight out of the server's message, without a value object per
// column: for reading many rows. Prepared and opened by the constructor, in the transaction given
// (which must stay active while rows are read); raises EFirebirdError with the server's message.
class TFbCursor {
 public:
  // AOutputCharSets asks for output text columns (by position) in a character set of their own,
  // with their byte length, instead of the connection's: their bytes then come as stored.
  TFbCursor(TFbConnection& ADatabase, TFbTransaction& ATransaction, const std::string& ASql,
            const std::map<int, std::pair<unsigned, unsigned>>& AOutputCharSets = {});
  ~TFbCursor();
  TFbCursor(const TFbCursor&) = delete;
  TFbCursor& operator=(const TFbCursor&) = delete;

  const std::vector<TFbFieldType>& Columns() const { return FColumns; }
  // Moves to the next row; false after the last one.
  bool Fetch();
  bool IsNull(int AColumn) const;
  // The current row's value of a column: a text's bytes (a CHAR's with its padding), a number's,
  // date's or time's message bytes, a BLOB's id. Valid until the next Fetch.
  std::string_view Bytes(int AColumn) const;
  // The whole content of the BLOB that a BLOB column of the current row holds.
  std::string Blob(int AColumn) const;
  // Ends the result early; the destructor does it too.
  void Close();

 private:
  struct TLayout {
    unsigned Offset, NullOffset;
  };
  TFbConnection& FDatabase;
  TFbTransaction& FTransaction;
  Firebird::IStatement* FStatement = nullptr;
  Firebird::IMessageMetadata* FMeta = nullptr;
  Firebird::IResultSet* FCursor = nullptr;
  std::vector<TFbFieldType> FColumns;
  std::vector<TLayout> FLayout;
  std::vector<unsigned char> FBuffer;
};

// A statement prepared once and executed many times with an input message whose parameter
// types the caller chooses (the server converts each value into the type it described for the
// parameter, as it would a value of that type read from a row): for writing many rows. The
// message is filled field by field; a field not set since the last Execute keeps its value.
class TFbWriteStatement {
 public:
  // Prepares; raises EFirebirdError with the server's message.
  TFbWriteStatement(TFbConnection& ADatabase, TFbTransaction& ATransaction,
                    const std::string& ASql);
  ~TFbWriteStatement();
  TFbWriteStatement(const TFbWriteStatement&) = delete;
  TFbWriteStatement& operator=(const TFbWriteStatement&) = delete;

  unsigned ParamCount() const { return FParamCount; }
  // The input message's length as the server described it.
  unsigned DescribedMessageLength() const { return FDescribedLength; }
  // Lays the message out with one type per parameter; every field starts NULL.
  void SetParamTypes(const std::vector<TFbFieldType>& ATypes);
  // The length of the message as laid out by SetParamTypes.
  size_t MessageLength() const { return FBuffer.size(); }
  void SetNull(unsigned AParam);
  // A value in its message bytes: text (cut at the field's length), or a number's, date's or
  // time's bytes.
  void SetBytes(unsigned AParam, std::string_view ABytes);
  // A BLOB field's value: a new BLOB of this content, made in the statement's transaction.
  void SetBlob(unsigned AParam, std::string_view AContent);
  // Raises EFirebirdError with the server's message; a statement the server refuses leaves
  // nothing of itself behind.
  void Execute();

 private:
  TFbConnection& FDatabase;
  TFbTransaction& FTransaction;
  Firebird::IStatement* FStatement = nullptr;
  Firebird::IMessageMetadata* FMeta = nullptr;
  unsigned FParamCount = 0;
  unsigned FDescribedLength = 0;
  std::vector<TFbFieldType> FTypes;
  std::vector<unsigned> FOffsets, FNullOffsets;
  std::vector<unsigned char> FBuffer;
};

}  // namespace fb
