/*
 * Reads query rows and writes statement parameters straight through the server's message buffers,
 * using offsets taken from the message metadata. TFbCursor prepares and opens in its constructor,
 * after which Fetch fills FBuffer with each row and Bytes, IsNull and Blob read the current row.
 * TFbWriteStatement prepares in its constructor; SetParamTypes must then lay out FBuffer before
 * any SetNull, SetBytes or SetBlob, and Execute sends the buffer. Both keep references to the
 * connection and transaction, which must outlive them.
 */
#include "TFbMessage.h"

#include <algorithm>
#include <cstring>

#include "FbApi.h"
#include "FbBlob.h"
#include "TFbConnection.h"
#include "TFbTransaction.h"
#include "TFbValue.h"

namespace fb {

using namespace Firebird;

namespace {

IStatement* PrepareOn(TFbConnection& ADatabase, TFbTransaction& ATransaction,
                      const std::string& ASql) {
  return PrepareStatement(ADatabase.Attachment(), ATransaction.Handle(), ASql);
}

}  // namespace

TFbCursor::TFbCursor(TFbConnection& ADatabase, TFbTransaction& ATransaction,
                     const std::string& ASql,
                     const std::map<int, std::pair<unsigned, unsigned>>& AOutputCharSets)
    : FDatabase(ADatabase), FTransaction(ATransaction) {
  // The execution is counted before preparing, so a query whose prepare fails is still counted.
  NoteExecution();
  // When prepare throws, nothing is held yet, so the constructor leaves without calling Close.
  FStatement = PrepareOn(ADatabase, ATransaction, ASql);
  try {
    FbCall([&] {
      TFbStatus status;
      TFbRef<IMessageMetadata> out(OutputMetadata(&status, FStatement, AOutputCharSets));
      for (unsigned i = 0; i < out->getCount(&status); ++i) {
        // The nullable bit is cleared so Type matches TFbValue's codes; SetParamTypes sets it
        // again for parameters.
        FColumns.push_back({out->getType(&status, i) & ~1u, out->getSubType(&status, i),
                            out->getScale(&status, i), out->getLength(&status, i),
                            out->getCharSet(&status, i)});
        FLayout.push_back({out->getOffset(&status, i), out->getNullOffset(&status, i)});
      }
      // fetchNext writes each row into this buffer in place, at the offsets recorded in FLayout.
      FBuffer.assign(out->getMessageLength(&status), 0);
      FMeta = out.Detach();
      FCursor = FStatement->openCursor(&status, ATransaction.Handle(), nullptr, nullptr, FMeta, 0);
    });
  } catch (const EFirebirdError&) {
    // The constructor does not finish: what it holds so far is released here.
    Close();
    throw;
  }
}

TFbCursor::~TFbCursor() {
  try {
    Close();
  } catch (const EFirebirdError&) {
    // Nothing can report from a destructor; the server drops the cursor with its transaction.
  }
}

bool TFbCursor::Fetch() {
  // After Close, or when no cursor was opened, Fetch reports no more rows.
  if (!FCursor) return false;
  return FbCall([&] {
    TFbStatus status;
    return FCursor->fetchNext(&status, FBuffer.data()) == IStatus::RESULT_OK;
  });
}

bool TFbCursor::IsNull(int AColumn) const {
  // The null indicator is a short at the column's null offset; any non-zero value means NULL.
  short flag = 0;
  std::memcpy(&flag, FBuffer.data() + FLayout[static_cast<size_t>(AColumn)].NullOffset,
              sizeof flag);
  return flag != 0;
}

std::string_view TFbCursor::Bytes(int AColumn) const {
  const TFbFieldType& type = FColumns[static_cast<size_t>(AColumn)];
  const unsigned char* data = FBuffer.data() + FLayout[static_cast<size_t>(AColumn)].Offset;
  // A VARCHAR holds a 2-byte length word and then its bytes: a stored "abc" gives a 3-byte view
  // just after the word.
  if (type.Type == TFbValue::kVarying) {
    unsigned short size = 0;
    std::memcpy(&size, data, sizeof size);
    return {reinterpret_cast<const char*>(data) + sizeof size, size};
  }
  // A BLOB field holds only its 8-byte id; Blob reads the content.
  if (type.Type == TFbValue::kBlob) return {reinterpret_cast<const char*>(data), sizeof(ISC_QUAD)};
  return {reinterpret_cast<const char*>(data), type.Length};
}

std::string TFbCursor::Blob(int AColumn) const {
  ISC_QUAD id;
  std::memcpy(&id, Bytes(AColumn).data(), sizeof id);
  return ReadBlob(FDatabase.Attachment(), FTransaction.Handle(), id);
}

void TFbCursor::Close() {
  // Every member is cleared before anything is released, so a second Close, such as the
  // destructor's after an explicit one, does nothing.
  IResultSet* cursor = std::exchange(FCursor, nullptr);
  if (FMeta) std::exchange(FMeta, nullptr)->release();
  IStatement* statement = std::exchange(FStatement, nullptr);
  // The statement is released when Close returns, even when CloseCursor throws.
  TFbRef<IStatement> owned(statement);
  if (!cursor) return;
  CloseCursor(cursor);
}

TFbWriteStatement::TFbWriteStatement(TFbConnection& ADatabase, TFbTransaction& ATransaction,
                                     const std::string& ASql)
    : FDatabase(ADatabase), FTransaction(ATransaction) {
  // A failed prepare leaves nothing to release.
  FStatement = PrepareOn(ADatabase, ATransaction, ASql);
  try {
    FbCall([&] {
      TFbStatus status;
      TFbRef<IMessageMetadata> described(FStatement->getInputMetadata(&status));
      FParamCount = described->getCount(&status);
      FDescribedLength = described->getMessageLength(&status);
    });
  } catch (const EFirebirdError&) {
    // As in the cursor: nothing of a constructor that does not finish stays held.
    std::exchange(FStatement, nullptr)->release();
    throw;
  }
}

TFbWriteStatement::~TFbWriteStatement() {
  if (FMeta) FMeta->release();
  if (FStatement) FStatement->release();
}

void TFbWriteStatement::SetParamTypes(const std::vector<TFbFieldType>& ATypes) {
  FbCall([&] {
    TFbStatus status;
    TFbRef<IMessageMetadata> described(FStatement->getInputMetadata(&status));
    TFbRef<IMetadataBuilder> builder(described->getBuilder(&status));
    // Types beyond FParamCount are ignored, and parameters without an entry keep the type the
    // server described.
    for (unsigned i = 0; i < FParamCount && i < ATypes.size(); ++i) {
      // Every field is made nullable, so that SetNull can mark any parameter.
      builder->setType(&status, i, ATypes[i].Type | 1);
      builder->setSubType(&status, i, ATypes[i].SubType);
      builder->setScale(&status, i, ATypes[i].Scale);
      // A zero length becomes 1.
      builder->setLength(&status, i, std::max(1u, ATypes[i].Length));
      builder->setCharSet(&status, i, ATypes[i].CharSet);
    }
    TFbRef<IMessageMetadata> meta(builder->getMetadata(&status));
    FOffsets.assign(FParamCount, 0);
    FNullOffsets.assign(FParamCount, 0);
    for (unsigned i = 0; i < FParamCount; ++i) {
      FOffsets[i] = meta->getOffset(&status, i);
      FNullOffsets[i] = meta->getNullOffset(&status, i);
    }
    FBuffer.assign(meta->getMessageLength(&status), 0);
    // The previous layout is released only once the new one is complete, so a failure above leaves
    // the old FMeta in place.
    if (FMeta) FMeta->release();
    FMeta = meta.Detach();
  });
  FTypes = ATypes;
  // Missing entries are filled with default TFbFieldType values.
  FTypes.resize(FParamCount);
  // Each field starts as NULL, which is the rule the header states.
  for (unsigned i = 0; i < FParamCount; ++i) SetNull(i);
}

void TFbWriteStatement::SetNull(unsigned AParam) {
  const short flag = -1;
  // -1 in the null indicator marks the parameter NULL.
  std::memcpy(FBuffer.data() + FNullOffsets[AParam], &flag, sizeof flag);
}

void TFbWriteStatement::SetBytes(unsigned AParam, std::string_view ABytes) {
  const short flag = 0;
  std::memcpy(FBuffer.data() + FNullOffsets[AParam], &flag, sizeof flag);
  unsigned char* data = FBuffer.data() + FOffsets[AParam];
  const TFbFieldType& type = FTypes[AParam];
  // Text is cut at the field's length: 15 bytes for a VARCHAR of length 10 store 10 bytes, with 10
  // in the length word.
  size_t size = std::min<size_t>(ABytes.size(), std::max(1u, type.Length));
  if (type.Type == TFbValue::kVarying) {
    auto length = static_cast<unsigned short>(size);
    std::memcpy(data, &length, sizeof length);
    data += sizeof length;
  }
  std::memcpy(data, ABytes.data(), size);
}

void TFbWriteStatement::SetBlob(unsigned AParam, std::string_view AContent) {
  // The BLOB is created in the statement's own transaction, and its id becomes the field's bytes.
  ISC_QUAD id = WriteBlob(FDatabase.Attachment(), FTransaction.Handle(), std::string(AContent));
  SetBytes(AParam, {reinterpret_cast<const char*>(&id), sizeof id});
}

void TFbWriteStatement::Execute() {
  NoteExecution();
  ITransaction* transaction = FTransaction.Handle();
  FbCall([&] {
    TFbStatus status;
    // Without a layout from SetParamTypes, FMeta is null and no input message is sent.
    FStatement->execute(&status, transaction, FMeta, FMeta ? FBuffer.data() : nullptr, nullptr,
                        nullptr);
  });
}

}  // namespace fb
