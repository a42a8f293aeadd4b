/*
 * Builds select-list fragments and reads row values for the catalog reader, and runs every catalog
 * query in one read-only snapshot transaction owned by TReader. Each walks a statement row by row;
 * ReadLong routes the long sources of a later query to their objects by the text their key columns
 * make.
 */
#include "catalog/CatalogQueries.h"

#include "TFbConnection.h"
#include "text/TextRules.h"

namespace catalogread {

std::string Name(const std::string& AColumn) {
  // Only trailing padding is cut; leading blanks stay.
  return "trim(trailing from " + AColumn + ")";
}

int Int(const fb::TFbStatement& ARow, const char* AAlias) {
  return static_cast<int>(ARow.FieldByName(AAlias).AsInteger());
}

int IntOrNone(const fb::TFbStatement& ARow, const char* AAlias) {
  const fb::TFbValue& value = ARow.FieldByName(AAlias);
  // A NULL value gives -1, any other its integer.
  return value.IsNull() ? -1 : static_cast<int>(value.AsInteger());
}

std::string Text(const fb::TFbStatement& ARow, const char* AAlias) {
  return ARow.FieldByName(AAlias).AsString();
}

std::string RowKey(const fb::TFbStatement& ARow, int AKeyCount) {
  std::string key;
  // Every column is followed by \x01, so "AB","C" gives "AB\x01C\x01" and "A","BC" gives
  // "A\x01BC\x01", distinct keys; Key builds the same form, so Key({name}) matches a row whose
  // single key column is name.
  for (int i = 0; i < AKeyCount; ++i) key += ARow.Field(i).AsString() + '\x01';
  return key;
}

std::string Key(std::initializer_list<std::string> AParts) {
  std::string key;
  for (const auto& part : AParts) key += part + '\x01';
  return key;
}

std::string Inline(const std::string& AColumn, const std::string& AAlias, int AWidth) {
  // For ("t.src", "s0", 2000) a row longer than 2000 octets gets a NULL s0 but a non-NULL s0_len,
  // which marks it for the BLOB query; a NULL source gives NULL for both.
  return Format(
      "iif(octet_length(%s) <= %d, cast(%s as varchar(%d)), null) %s, octet_length(%s) %s_len",
      AColumn.c_str(), AWidth, AColumn.c_str(), AWidth, AAlias.c_str(), AColumn.c_str(),
      AAlias.c_str());
}

TReader::TReader(fb::TFbConnection& ADatabase) : FDatabase(ADatabase) {
  FTransaction.SetDefaultDatabase(&ADatabase);
  // One snapshot: every query sees the same catalog.
  FTransaction.Params() = {"read", "concurrency", "nowait"};
  FTransaction.StartTransaction();
}

void TReader::Each(const std::string& ASql,
                   const std::function<void(const fb::TFbStatement&)>& AOnRow) {
  fb::TFbStatement statement;
  statement.SetDatabase(&FDatabase);
  statement.SetTransaction(&FTransaction);
  statement.SetParamCheck(false);
  statement.SetSQL(ASql);
  for (statement.ExecQuery(); !statement.Eof(); statement.Next()) AOnRow(statement);
  statement.Close();
}

void TReader::ReadLong(
    const std::string& ASql, int AKeyCount,
    const std::map<std::string, std::function<void(const std::string&)>>& ASetters) {
  Each(ASql, [&](const fb::TFbStatement& row) {
    // Rows whose key has no setter are skipped; the source column comes right after the key
    // columns, at index AKeyCount.
    auto setter = ASetters.find(RowKey(row, AKeyCount));
    if (setter != ASetters.end()) setter->second(row.Field(AKeyCount).AsString());
  });
}

}  // namespace catalogread
