#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "NamedParams.h"
#include "TFbValue.h"

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
}  // namespace Firebird

namespace fb {

class TFbConnection;
class TFbTransaction;

// A statement bound to a connection and a transaction. The SQL text takes ":name"
// parameters; it is prepared at the first execution and kept prepared until the text or
// the connection changes, so executing it again with new values costs no new prepare.
class TFbStatement {
 public:
  TFbStatement();
  ~TFbStatement();
  TFbStatement(const TFbStatement&) = delete;
  TFbStatement& operator=(const TFbStatement&) = delete;

  void SetDatabase(TFbConnection* connection);
  void SetTransaction(TFbTransaction* transaction) { FTransaction = transaction; }
  // With the check off (before SetSQL), the text goes to the server as written.
  void SetParamCheck(bool check) { FParamCheck = check; }
  void SetSQL(const std::string& sql);
  const std::string& SQL() const { return FSQL; }

  // Parameters by name, without regard to letter case. Raises EFirebirdError for a name the
  // SQL text does not hold. A parameter never set is NULL.
  void SetParam(const std::string& name, const TFbValue& value);
  void SetParamString(const std::string& name, const std::string& text);
  void SetParamInteger(const std::string& name, std::int64_t value);
  void SetParamNull(const std::string& name);
  // A parameter by its position among the "?" markers, for text sent without the ":name"
  // translation (such as an EXECUTE BLOCK, whose body refers to its own variables by ":name").
  void SetParamAt(int index, const TFbValue& value);
  // Asks for an output text column in its own character set (byte length `length`) instead
  // of the connection's, so that its bytes come as stored. Takes effect at the next prepare.
  void SetOutputCharSet(int index, unsigned charSet, unsigned length);
  // The length of the input message the server described, after the statement is prepared.
  unsigned InputMessageLength();

  // Executes; for a query the first row, if any, becomes the current row. Raises
  // EFirebirdError with the server's message when the server refuses the statement.
  void ExecQuery();
  bool Eof() const { return FEof; }
  void Next();
  // Ends the current result; the statement stays prepared and keeps its parameter values.
  void Close();

  // Executions of all statements in this process so far: what benchmarks count as queries.
  static std::uint64_t ExecutionCount();

  int FieldCount() const { return static_cast<int>(FRow.size()); }
  const TFbValue& Field(int index) const;
  // By alias (or field name), without regard to letter case.
  const TFbValue& FieldByName(const std::string& name) const;

 private:
  void Prepare();
  void Unprepare();
  void ReadRow();

  TFbConnection* FConnection = nullptr;
  TFbTransaction* FTransaction = nullptr;
  bool FParamCheck = true;
  std::string FSQL;
  TTranslatedSQL FTranslated;
  std::map<std::string, TFbValue> FParams;
  std::map<int, TFbValue> FPositionalParams;
  std::map<int, std::pair<unsigned, unsigned>> FOutputCharSets;

  Firebird::IStatement* FStatement = nullptr;
  Firebird::IMessageMetadata* FOutMeta = nullptr;
  Firebird::IMessageMetadata* FInMeta = nullptr;
  std::vector<long> FInSignature;
  Firebird::IResultSet* FCursor = nullptr;
  std::vector<unsigned char> FOutBuffer;
  struct TColumnLayout {
    unsigned Offset, NullOffset, Type;
    int SubType, Scale;
    unsigned Length, CharSet;
  };
  std::vector<TColumnLayout> FOutLayout;
  std::vector<std::string> FAliases;
  std::vector<TFbValue> FRow;
  bool FEof = true;
};

}  // namespace fb
