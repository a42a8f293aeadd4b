/*
 * Runs SQL on a Firebird attachment. SetSQL translates ":name" markers; ExecQuery prepares on
 * first use, builds an input message from the bound values, and either opens a cursor or executes
 * once; ReadRow decodes the output buffer into FRow. The prepared state (statement, output
 * metadata, cached input metadata and output layout) lasts until Unprepare, which SetSQL, a
 * different connection or a new output character set trigger. A process-wide counter that
 * TFbTransaction shares through NoteExecution counts executions. Rows are read through Next until
 * Eof, and Field and FieldByName read only the current row.
 */
#include "TFbStatement.h"

#include <atomic>
#include <cstring>

#include "FbApi.h"
#include "FbBlob.h"
#include "TFbConnection.h"
#include "TFbTransaction.h"

namespace fb {

using namespace Firebird;

namespace {

// Shared by every statement and by TFbTransaction::ExecuteImmediate through NoteExecution; it is
// atomic so that concurrent increments are not lost.
std::atomic<std::uint64_t> GExecutions{0};

// Only ASCII letters change. Other bytes, such as those of UTF-8 text, pass through as they are.
std::string UpperAscii(std::string text) {
  for (auto& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool IsTextType(unsigned type) { return type == TFbValue::kText || type == TFbValue::kVarying; }

// The message type of one input parameter for the value bound to it. Text and integers
// made by FromString / FromInteger go as VARCHAR / BIGINT and the server converts them
// to the parameter's type; values read from a row keep their own type.
struct TParamLayout {
  unsigned Type;
  int SubType;
  int Scale;
  unsigned Length;
  unsigned CharSet;
};

// Starts from the server's description, with the nullable bit (the type's low bit) cleared, and
// then replaces it with the value's own layout. For example, FromString("abc") bound to an INTEGER
// parameter gives VARYING of length 3 with character set 0, and the server converts the text;
// bound to a VARCHAR parameter it keeps the parameter's character set. The length is at least 1,
// so an empty string still makes a valid VARYING.
TParamLayout LayoutFor(const TFbValue& value, IMessageMetadata* described, unsigned index,
                       ThrowStatusWrapper* status) {
  unsigned describedType = described->getType(status, index) & ~1u;
  TParamLayout layout{describedType, described->getSubType(status, index),
                      described->getScale(status, index), described->getLength(status, index),
                      described->getCharSet(status, index)};
  // NULL keeps the described layout, since only its null flag is written.
  if (value.IsNull()) return layout;
  if (value.IsPlainText()) {
    if (describedType == TFbValue::kBlob) return layout;  // written as a BLOB below
    unsigned charSet = IsTextType(describedType) ? layout.CharSet : 0;
    return {TFbValue::kVarying, 0, 0, std::max<unsigned>(1, value.Length()), charSet};
  }
  if (value.IsPlainInteger()) return {TFbValue::kInt64, 0, 0, 8, 0};
  if (value.SqlType() == TFbValue::kBlob) return {TFbValue::kBlob, value.SubType(), 0, 8, value.CharSet()};
  return {value.SqlType(), value.SubType(), value.Scale(), std::max<unsigned>(1, value.Length()),
          value.CharSet()};
}

}  // namespace

TFbStatement::TFbStatement() = default;

TFbStatement::~TFbStatement() { Unprepare(); }

void TFbStatement::SetDatabase(TFbConnection* connection) {
  // Setting the same connection again keeps the statement prepared.
  if (connection != FConnection) Unprepare();
  FConnection = connection;
}

void TFbStatement::SetSQL(const std::string& sql) {
  Unprepare();
  FSQL = sql;
  // The translation fills FTranslated.Names with one name per marker, in order. SetParam checks
  // against these names and ExecQuery maps them to positions. With the check off, Names stays
  // empty, so only SetParamAt values reach the server.
  FTranslated = FParamCheck ? TranslateNamedParams(sql) : TTranslatedSQL{sql, {}};
  FParams.clear();
  FPositionalParams.clear();
  FOutputCharSets.clear();
}

void TFbStatement::SetParam(const std::string& name, const TFbValue& value) {
  std::string key = UpperAscii(name);
  bool known = false;
  // A name may appear in Names once per marker that uses it, and one stored value serves every
  // such marker.
  for (const auto& n : FTranslated.Names) known = known || n == key;
  if (!known) throw EFirebirdError("Parameter " + name + " not found", 0);
  FParams[key] = value;
}

void TFbStatement::SetParamString(const std::string& name, const std::string& text) {
  SetParam(name, TFbValue::FromString(text));
}

void TFbStatement::SetParamInteger(const std::string& name, std::int64_t value) {
  SetParam(name, TFbValue::FromInteger(value));
}

void TFbStatement::SetParamNull(const std::string& name) { SetParam(name, TFbValue::Null()); }

void TFbStatement::SetParamAt(int index, const TFbValue& value) { FPositionalParams[index] = value; }

void TFbStatement::SetOutputCharSet(int index, unsigned charSet, unsigned length) {
  // Unprepares because Prepare builds the output metadata with these character sets.
  Unprepare();
  FOutputCharSets[index] = {charSet, length};
}

unsigned TFbStatement::InputMessageLength() {
  // Preparing needs the connection and transaction to be set first.
  Prepare();
  return FbCall([&] {
    TFbStatus status;
    TFbRef<IMessageMetadata> described(FStatement->getInputMetadata(&status));
    return described->getMessageLength(&status);
  });
}

void TFbStatement::Prepare() {
  // A statement without output columns leaves FOutMeta null, which ExecQuery reads as having no
  // row to return.
  if (FStatement) return;
  if (!FConnection) throw EFirebirdError("Statement has no database", 0);
  if (!FTransaction) throw EFirebirdError("Statement has no transaction", 0);
  FStatement = PrepareStatement(FConnection->Attachment(), FTransaction->Handle(), FTranslated.Text);
  FbCall([&] {
    TFbStatus status;
    TFbRef<IMessageMetadata> out(OutputMetadata(&status, FStatement, FOutputCharSets));
    // Aliases are uppercased once here, so FieldByName compares each one against an uppercased
    // name.
    FAliases.clear();
    if (out->getCount(&status) > 0) {
      for (unsigned i = 0; i < out->getCount(&status); ++i)
        FAliases.push_back(UpperAscii(out->getAlias(&status, i)));
      FOutBuffer.assign(out->getMessageLength(&status), 0);
      FOutMeta = out.Detach();
    }
  });
}

// Releases the cursor before the statement it came from, and clears the cached layouts so that the
// next prepare and row rebuild them.
void TFbStatement::Unprepare() {
  FEof = true;
  FRow.clear();
  if (FCursor) std::exchange(FCursor, nullptr)->release();
  if (FOutMeta) std::exchange(FOutMeta, nullptr)->release();
  if (FInMeta) std::exchange(FInMeta, nullptr)->release();
  FInSignature.clear();
  FOutLayout.clear();
  if (FStatement) std::exchange(FStatement, nullptr)->release();
}

std::uint64_t TFbStatement::ExecutionCount() { return GExecutions.load(); }

void NoteExecution() { ++GExecutions; }

void TFbStatement::ExecQuery() {
  // Counted before anything that may throw, so a statement the server refuses still counts. Close
  // then ends any result left by an earlier execution.
  NoteExecution();
  Close();
  Prepare();
  IAttachment* attachment = FConnection->Attachment();
  ITransaction* transaction = FTransaction->Handle();
  FbCall([&] {
    TFbStatus status;
    TFbRef<IMessageMetadata> described(FStatement->getInputMetadata(&status));
    unsigned count = described->getCount(&status);
    IMessageMetadata* inMeta = nullptr;
    std::vector<unsigned char> inBuffer;
    if (count > 0) {
      std::vector<const TFbValue*> values(count, nullptr);
      TFbValue null;
      for (unsigned i = 0; i < count; ++i) {
        // The i-th marker's name comes from the translation. An unset name points at the local
        // NULL, and a SetParamAt value at the same position overrides the named one.
        auto it = i < FTranslated.Names.size() ? FParams.find(FTranslated.Names[i]) : FParams.end();
        values[i] = it == FParams.end() ? &null : &it->second;
        if (auto positional = FPositionalParams.find(static_cast<int>(i));
            positional != FPositionalParams.end())
          values[i] = &positional->second;
      }
      // The message layout follows the values' types; it is built again only when they
      // change, so a statement executed once per row reuses it.
      std::vector<long> signature;
      // Five numbers per parameter; an equal signature means the cached FInMeta still fits these
      // values.
      std::vector<TParamLayout> layouts;
      for (unsigned i = 0; i < count; ++i) {
        TParamLayout layout = LayoutFor(*values[i], described.Get(), i, &status);
        layouts.push_back(layout);
        signature.insert(signature.end(), {static_cast<long>(layout.Type), layout.SubType, layout.Scale,
                                           static_cast<long>(layout.Length), static_cast<long>(layout.CharSet)});
      }
      if (!FInMeta || signature != FInSignature) {
        TFbRef<IMetadataBuilder> builder(described->getBuilder(&status));
        for (unsigned i = 0; i < count; ++i) {
          // The low bit marks the parameter as nullable, so the null flag written below is
          // honoured.
          builder->setType(&status, i, layouts[i].Type | 1);
          builder->setSubType(&status, i, layouts[i].SubType);
          builder->setScale(&status, i, layouts[i].Scale);
          builder->setLength(&status, i, layouts[i].Length);
          builder->setCharSet(&status, i, layouts[i].CharSet);
        }
        if (FInMeta) std::exchange(FInMeta, nullptr)->release();
        FInMeta = builder->getMetadata(&status);
        FInSignature = std::move(signature);
      }
      inMeta = FInMeta;
      // The buffer starts zeroed, so bytes that a value does not fill stay zero.
      inBuffer.assign(inMeta->getMessageLength(&status), 0);
      for (unsigned i = 0; i < count; ++i) {
        const TFbValue& value = *values[i];
        unsigned char* data = inBuffer.data() + inMeta->getOffset(&status, i);
        auto* nullFlag = reinterpret_cast<short*>(inBuffer.data() + inMeta->getNullOffset(&status, i));
        *nullFlag = value.IsNull() ? -1 : 0;
        if (value.IsNull()) continue;
        unsigned type = inMeta->getType(&status, i) & ~1u;
        unsigned length = inMeta->getLength(&status, i);
        if (type == TFbValue::kBlob) {
          // The bytes are first written as a new blob, and the message carries only its id.
          ISC_QUAD id = WriteBlob(attachment, transaction, value.Data());
          std::memcpy(data, &id, sizeof(id));
        } else if (type == TFbValue::kVarying) {
          // A two-byte length comes first, then the bytes, cut to the declared length. For
          // example, "abc" in a slot of length 10 gives the length 3 followed by abc.
          auto size = static_cast<unsigned short>(std::min<size_t>(value.Data().size(), length));
          std::memcpy(data, &size, sizeof(size));
          std::memcpy(data + sizeof(size), value.Data().data(), size);
        } else {
          // Fixed-size types are copied up to the slot length; shorter data leaves the remaining
          // bytes zero.
          std::memcpy(data, value.Data().data(), std::min<size_t>(value.Data().size(), length));
        }
      }
    }
    unsigned type = FStatement->getType(&status);
    // Selects get a cursor that Next reads. Any other statement runs once, and if it has output
    // columns, its single row lands in FOutBuffer at once.
    if (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd) {
      FCursor = FStatement->openCursor(&status, transaction, inMeta,
                                       inBuffer.empty() ? nullptr : inBuffer.data(), FOutMeta, 0);
      FEof = false;
    } else {
      FStatement->execute(&status, transaction, inMeta,
                          inBuffer.empty() ? nullptr : inBuffer.data(), FOutMeta,
                          FOutMeta ? FOutBuffer.data() : nullptr);
      FEof = FOutMeta == nullptr;
      if (!FEof) ReadRow();
    }
  });
  // Runs outside the FbCall. The first fetch makes the first row current, or sets Eof for an empty
  // result.
  if (FCursor) Next();
}

void TFbStatement::Next() {
  if (!FCursor) {
    FEof = true;
    FRow.clear();
    return;
  }
  FbCall([&] {
    TFbStatus status;
    // Any result other than RESULT_OK ends the rows and clears the current row.
    if (FCursor->fetchNext(&status, FOutBuffer.data()) == IStatus::RESULT_OK) {
      ReadRow();
    } else {
      FEof = true;
      FRow.clear();
    }
  });
}

void TFbStatement::ReadRow() {
  IAttachment* attachment = FConnection->Attachment();
  ITransaction* transaction = FTransaction->Handle();
  if (FOutLayout.empty()) {
    // The message's layout, asked once per prepare rather than for every column of every row.
    TFbStatus status;
    unsigned count = FOutMeta->getCount(&status);
    for (unsigned i = 0; i < count; ++i)
      FOutLayout.push_back({FOutMeta->getOffset(&status, i), FOutMeta->getNullOffset(&status, i),
                            FOutMeta->getType(&status, i) & ~1u, FOutMeta->getSubType(&status, i),
                            FOutMeta->getScale(&status, i), FOutMeta->getLength(&status, i),
                            FOutMeta->getCharSet(&status, i)});
  }
  FRow.assign(FOutLayout.size(), TFbValue());
  for (size_t i = 0; i < FOutLayout.size(); ++i) {
    const TColumnLayout& column = FOutLayout[i];
    const unsigned char* data = FOutBuffer.data() + column.Offset;
    short nullFlag = 0;
    std::memcpy(&nullFlag, FOutBuffer.data() + column.NullOffset, sizeof(short));
    // A NULL column keeps the default TFbValue that assign put there.
    if (nullFlag) continue;
    unsigned type = column.Type;
    int subType = column.SubType;
    int scale = column.Scale;
    unsigned length = column.Length;
    unsigned charSet = column.CharSet;
    std::string raw;
    // For VARYING, the first two bytes give the byte count of the text that follows.
    if (type == TFbValue::kVarying) {
      unsigned short size = 0;
      std::memcpy(&size, data, sizeof(size));
      raw.assign(reinterpret_cast<const char*>(data) + sizeof(size), size);
    } else if (type == TFbValue::kBlob) {
      ISC_QUAD id;
      std::memcpy(&id, data, sizeof(id));
      // The column holds only a blob id; the whole content is read here for every row.
      raw = ReadBlob(attachment, transaction, id);
    } else {
      // Other types are copied at their full declared width.
      raw.assign(reinterpret_cast<const char*>(data), length);
    }
    FRow[i] = TFbValue::FromRaw(type, subType, scale, length, charSet, std::move(raw));
  }
}

// Closes only the cursor; the statement, its metadata and the parameter values stay for the next
// ExecQuery.
void TFbStatement::Close() {
  FEof = true;
  FRow.clear();
  if (!FCursor) return;
  // The member is cleared before CloseCursor, so a close that throws leaves no cursor behind to
  // close again.
  IResultSet* cursor = std::exchange(FCursor, nullptr);
  CloseCursor(cursor);
}

const TFbValue& TFbStatement::Field(int index) const {
  // After Eof, FRow is empty, so every index is out of range.
  if (index < 0 || index >= FieldCount())
    throw EFirebirdError("Column index " + std::to_string(index) + " out of range", 0);
  return FRow[static_cast<size_t>(index)];
}

const TFbValue& TFbStatement::FieldByName(const std::string& name) const {
  // Called for every column of every row: compared in place, without a copy of the name.
  auto same = [&](const std::string& alias) {
    if (alias.size() != name.size()) return false;
    for (size_t k = 0; k < name.size(); ++k) {
      char c = name[k];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != alias[k]) return false;
    }
    return true;
  };
  // The first column with a matching alias wins. The loop is also bounded by FRow, so after Eof
  // every name is reported as not found.
  for (size_t i = 0; i < FAliases.size() && i < FRow.size(); ++i)
    if (same(FAliases[i])) return FRow[i];
  throw EFirebirdError("Field " + name + " not found", 0);
}

}  // namespace fb
