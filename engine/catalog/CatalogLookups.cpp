/*
 * Answers catalog questions for a structure updater that holds a master and a target connection:
 * whether a user table, a column or a key over given columns exists, and the ordered lists of the
 * master's user tables, a table's columns and a table's primary key columns. Each lookup opens a
 * TCatalogQuery, binds table and field names upper-cased, walks the rows and finishes the query
 * before it returns. Log lines and progress go out through optional callbacks, which are called
 * only when set.
 */
#include "catalog/CatalogQuery.h"
#include "TFbConnection.h"
#include "platform/Platform.h"
#include "text/TextRules.h"

using fb::TFbConnection;
using fb::TFbTransaction;

// The executable folder and the isql login are fixed once here, from the platform and the
// environment; the two connections are kept as given.
TDBStructureUpdater::TDBStructureUpdater(TFbConnection* AMasterDB, TFbConnection* ATargetDB)
    : FMasterDB(AMasterDB),
      FTargetDB(ATargetDB),
      FExecutableFolder(platform::ExecutableFolder()),
      FIsqlLogin(TIsqlLogin::FromEnvironment()) {}

TDBStructureUpdater::~TDBStructureUpdater() = default;

// Earlier parameters are cleared first, so a transaction passed here again keeps none of its old
// options; nowait makes a lock conflict fail at once instead of waiting.
void TDBStructureUpdater::ConfigureTransaction(TFbTransaction& ATransaction,
                                               TFbConnection* ADatabase) {
  ATransaction.SetDefaultDatabase(ADatabase);
  ATransaction.Params().clear();
  ATransaction.Params().push_back("read_committed");
  ATransaction.Params().push_back("rec_version");
  ATransaction.Params().push_back("nowait");
}

// With no callback set, the line is dropped without error.
void TDBStructureUpdater::DoLog(const std::string& AText) {
  if (FLog) FLog(AText);
}

void TDBStructureUpdater::DoProgress(int AValue, int AMaxValue) {
  if (FProgress) FProgress(AValue, AMaxValue);
}

// Only surrounding blanks go; case is kept as given.
std::string TDBStructureUpdater::NormalizeName(const std::string& AName) { return Trim(AName); }

bool TDBStructureUpdater::IsSystemName(const std::string& AName) {
  // rfind from position 0 tests only the prefix: " rdb$pages " trims and upper-cases to
  // "RDB$PAGES", a system name.
  return UpperCase(Trim(AName)).rfind("RDB$", 0) == 0;
}

std::string TDBStructureUpdater::QueryScalar(TFbConnection* ADatabase, const std::string& ASQL,
                                             const std::string& AParamName,
                                             const std::string& AParamValue) {
  // An empty result stands both for no row at all and for a first value that trims to empty.
  std::string result;
  TCatalogQuery query(ADatabase, ASQL);
  // An empty AParamName runs the SQL with nothing bound.
  if (!AParamName.empty()) query->SetParamString(AParamName, AParamValue);
  query.Open();
  // Only the first column of the first row is read; any further rows are ignored.
  if (!query->Eof()) result = Trim(query->Field(0).AsString());
  query.Finish();
  return result;
}

bool TDBStructureUpdater::QueryExists(TFbConnection* ADatabase, const std::string& ASQL,
                                      const std::string& AParamName,
                                      const std::string& AParamValue) {
  // A row whose value trims to empty counts as absent, so the selected column must be one that is
  // never blank.
  return !QueryScalar(ADatabase, ASQL, AParamName, AParamValue).empty();
}

bool TDBStructureUpdater::TableExists(TFbConnection* ADatabase, const std::string& ATableName) {
  // The name is upper-cased before the match, and system relations (flag set) never count.
  return QueryExists(ADatabase,
                     "select rdb$relation_name from rdb$relations where rdb$relation_name = "
                     ":name and coalesce(rdb$system_flag, 0) = 0",
                     "name", UpperCase(ATableName));
}

bool TDBStructureUpdater::FieldExists(TFbConnection* ADatabase, const std::string& ATableName,
                                      const std::string& AFieldName) {
  // Here a row's presence alone decides, and no system flag is checked, so system tables' columns
  // match too.
  TCatalogQuery query(ADatabase,
                      "select rdb$field_name from rdb$relation_fields where rdb$relation_name "
                      "= :table_name and rdb$field_name = :field_name");
  query->SetParamString("table_name", UpperCase(ATableName));
  query->SetParamString("field_name", UpperCase(AFieldName));
  query.Open();
  bool found = !query->Eof();
  query.Finish();
  return found;
}

bool TDBStructureUpdater::ConstraintOnFieldsExists(TFbConnection* ADatabase,
                                                   const std::string& ATableName,
                                                   const std::string& AConstraintType,
                                                   const TStrings& AFields) {
  // With no fields no key can match, so no query is run.
  if (AFields.Count() == 0) return false;
  TCatalogQuery constraints(ADatabase,
                            "select trim(rc.rdb$constraint_name) constraint_name from "
                            "rdb$relation_constraints rc where rc.rdb$relation_name = "
                            ":table_name and rc.rdb$constraint_type = :ctype");
  constraints->SetParamString("table_name", UpperCase(ATableName));
  constraints->SetParamString("ctype", UpperCase(AConstraintType));
  constraints.Open();
  bool found = false;
  // The loop stops at the first match; Next is skipped then, leaving the remaining constraints
  // unread.
  while (!found && !constraints->Eof()) {
    std::string name = constraints->FieldByName("constraint_name").AsString();
    // Key columns in key position order, so that the comparison below does not depend on
    // the order in which the server happens to return the segments.
    TCatalogQuery segments(ADatabase,
                           "select trim(s.rdb$field_name) from rdb$relation_constraints rc "
                           "join rdb$index_segments s on s.rdb$index_name = rc.rdb$index_name "
                           "where rc.rdb$constraint_name = :cname order by s.rdb$field_position");
    // One segment query runs per candidate constraint of the given type.
    segments->SetParamString("cname", name);
    segments.Open();
    TStringList columns;
    while (!segments->Eof()) {
      columns.Add(Trim(segments->Field(0).AsString()));
      segments->Next();
    }
    segments.Finish();
    // A match needs the same count and the same names in the same order, compared
    // case-sensitively: a key on (ID, CODE) does not match fields CODE, ID, nor id, code.
    found = columns.Count() == AFields.Count();
    for (int i = 0; found && i < columns.Count(); ++i) found = columns.Get(i) == AFields.Get(i);
    if (!found) constraints->Next();
  }
  constraints.Finish();
  return found;
}

void TDBStructureUpdater::LoadMasterTables(TStrings& AList) {
  AList.Clear();
  // rdb$view_blr is null leaves views out; the flag leaves system tables out.
  TCatalogQuery query(FMasterDB,
                      "select trim(rdb$relation_name) relation_name from rdb$relations where "
                      "coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null order by "
                      "rdb$relation_name");
  query.Open();
  while (!query->Eof()) {
    std::string name = query->FieldByName("relation_name").AsString();
    // IsSystemName also drops any RDB$-prefixed name whose system flag is 0.
    if (!IsSystemName(name)) AList.Add(Trim(name));
    query->Next();
  }
  query.Finish();
}

void TDBStructureUpdater::LoadMasterFields(const std::string& ATableName, TStrings& AList) {
  AList.Clear();
  // Columns come in the master's field position order; an unknown table gives an empty list.
  TCatalogQuery query(FMasterDB,
                      "select trim(rf.rdb$field_name) field_name from rdb$relation_fields rf "
                      "where rf.rdb$relation_name = :table_name order by rf.rdb$field_position");
  query->SetParamString("table_name", UpperCase(ATableName));
  query.Open();
  while (!query->Eof()) {
    AList.Add(Trim(query->FieldByName("field_name").AsString()));
    query->Next();
  }
  query.Finish();
}

void TDBStructureUpdater::LoadPrimaryKeyFields(TFbConnection* ADatabase,
                                               const std::string& ATableName, TStrings& AList) {
  AList.Clear();
  // Only the primary key's segments, in key position order; a table without one leaves AList
  // empty.
  TCatalogQuery query(ADatabase,
                      "select trim(s.rdb$field_name) field_name from rdb$relation_constraints "
                      "rc join rdb$index_segments s on s.rdb$index_name = rc.rdb$index_name "
                      "where rc.rdb$relation_name = :table_name and rc.rdb$constraint_type = "
                      "'PRIMARY KEY' order by s.rdb$field_position");
  query->SetParamString("table_name", UpperCase(ATableName));
  query.Open();
  while (!query->Eof()) {
    AList.Add(Trim(query->FieldByName("field_name").AsString()));
    query->Next();
  }
  query.Finish();
}

// Separators go only between items: " A" and "B " give "A, B"; an empty list gives an empty
// string.
std::string TDBStructureUpdater::JoinNames(const TStrings& AList) {
  std::string result;
  for (int i = 0; i < AList.Count(); ++i) {
    if (!result.empty()) result += ", ";
    result += NormalizeName(AList.Get(i));
  }
  return result;
}
