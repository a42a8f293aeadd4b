/*
 * Creates the master's roles the target lacks and grants the master's permissions the target
 * lacks, turning coded grant rows into GRANT statements. A grant is missing when no target row
 * matches it on all seven identity fields. Role memberships and metadata rights become one
 * statement each. Object privileges are grouped by object, object type, grantee, grantee type and
 * option into one GRANT listing all their words. Each statement carries, through GrantNeeds, its
 * object and grantee of the database's own as needs; codes the tables don't know are reported as
 * failures and skipped.
 */
#include <map>
#include <set>
#include <tuple>

#include "compare/SqlText.h"
#include "compare/TSchemaComparer.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

namespace {

// Maps a one-letter privilege code to its SQL word; an unknown code gives an empty string, which
// the caller reports as an unknown kind.
std::string PrivilegeWord(const std::string& ACode) {
  static const std::map<std::string, std::string> kWords = {
      {"S", "SELECT"},     {"I", "INSERT"},  {"U", "UPDATE"}, {"D", "DELETE"},
      {"R", "REFERENCES"}, {"X", "EXECUTE"}, {"G", "USAGE"}};
  auto word = kWords.find(ACode);
  return word == kWords.end() ? "" : word->second;
}

// The kind of metadata a right to change metadata is on, by the system's name for its list;
// empty for one Firebird 3 does not know.
std::string MetadataKind(const std::string& AObject) {
  static const std::map<std::string, std::string> kKinds = {{"SQL$DATABASE", "DATABASE"},
                                                            {"SQL$TABLES", "TABLE"},
                                                            {"SQL$VIEWS", "VIEW"},
                                                            {"SQL$PROCEDURES", "PROCEDURE"},
                                                            {"SQL$FUNCTIONS", "FUNCTION"},
                                                            {"SQL$PACKAGES", "PACKAGE"},
                                                            {"SQL$GENERATORS", "GENERATOR"},
                                                            {"SQL$DOMAINS", "DOMAIN"},
                                                            {"SQL$EXCEPTIONS", "EXCEPTION"},
                                                            {"SQL$ROLES", "ROLE"},
                                                            {"SQL$CHARSETS", "CHARACTER SET"},
                                                            {"SQL$COLLATIONS", "COLLATION"},
                                                            {"SQL$FILTERS", "FILTER"}};
  auto kind = kKinds.find(AObject);
  return kind == kKinds.end() ? "" : kind->second;
}

// "CREATE TABLE", "ALTER ANY PROCEDURE", "DROP DATABASE"; empty when unknown.
std::string MetadataRight(const TGrant& AGrant) {
  // E.g. SQL$PROCEDURES with privilege L gives ALTER ANY PROCEDURE, while SQL$DATABASE with L
  // gives ALTER DATABASE, since the database takes no ANY.
  std::string kind = MetadataKind(AGrant.Object);
  if (kind.empty()) return "";
  bool database = kind == "DATABASE";
  if (AGrant.Privilege == "C") return "CREATE " + kind;
  if (AGrant.Privilege == "L") return database ? "ALTER DATABASE" : "ALTER ANY " + kind;
  if (AGrant.Privilege == "O") return database ? "DROP DATABASE" : "DROP ANY " + kind;
  return "";
}

std::string ObjectClause(const TGrant& AGrant) {
  // Object types outside this table get no keyword: only the quoted name follows ON.
  static const std::map<int, std::string> kKinds = {
      {5, "PROCEDURE "}, {15, "FUNCTION "}, {18, "PACKAGE "}, {14, "SEQUENCE "}, {7, "EXCEPTION "}};
  auto kind = kKinds.find(AGrant.ObjectType);
  return (kind == kKinds.end() ? "" : kind->second) + QuoteIdentifier(AGrant.Object);
}

std::string GranteeClause(const TGrant& AGrant) {
  static const std::map<int, std::string> kKinds = {{13, "ROLE "},     {5, "PROCEDURE "},
                                                    {2, "TRIGGER "},   {1, "VIEW "},
                                                    {15, "FUNCTION "}, {18, "PACKAGE "}};
  // PUBLIC is written bare only for grantee type 8; any other grantee type outside the table gets
  // just its quoted name.
  if (AGrant.UserType == 8 && AGrant.User == "PUBLIC") return "PUBLIC";
  auto kind = kKinds.find(AGrant.UserType);
  return (kind == kKinds.end() ? "" : kind->second) + QuoteIdentifier(AGrant.User);
}

// What a grant needs made before it: its object and a grantee of the database's own.
std::vector<TObjectKey> GrantNeeds(const TGrant& AGrant) {
  using namespace objectkind;
  std::vector<TObjectKey> needs;
  static const std::map<int, int> kObjectKinds = {
      {0, kRelation}, {1, kRelation},   {5, kProcedure}, {7, kException},
      {13, kRole},    {14, kGenerator}, {15, kFunction}, {18, kPackageHeader}};
  // The field goes into the key only for object type 0. Grantee types not in the table below, such
  // as type 8 for PUBLIC, add no need.
  if (auto kind = kObjectKinds.find(AGrant.ObjectType); kind != kObjectKinds.end())
    needs.push_back({kind->second, AGrant.Object, AGrant.ObjectType == 0 ? AGrant.Field : ""});
  static const std::map<int, int> kGranteeKinds = {{1, kRelation},  {2, kTrigger},
                                                   {5, kProcedure}, {13, kRole},
                                                   {15, kFunction}, {18, kPackageHeader}};
  if (auto kind = kGranteeKinds.find(AGrant.UserType); kind != kGranteeKinds.end())
    needs.push_back({kind->second, AGrant.User, ""});
  return needs;
}

}  // namespace

// The master's roles the target lacks are created early: permissions and memberships name them.
void TSchemaComparer::CompareRoles() {
  Log("Comparando roles...");
  for (const auto& role : FMaster.Roles) {
    // Existing roles are not compared further; target-only roles are only reported.
    if (FTarget.FindRole(role.Name)) continue;
    EmitDdl("CREATE ROLE " + QuoteIdentifier(role.Name), {{objectkind::kRole, role.Name, ""}});
    Log("Role ausente: " + role.Name);
  }
  for (const auto& role : FTarget.Roles)
    if (!FMaster.FindRole(role.Name)) OnlyInTarget("role", role.Name);
}

// The master's permissions, role memberships and rights to change metadata that the target
// lacks are granted, last, once every object exists. What only the target holds is the
// customer's own: it stays.
void TSchemaComparer::CompareGrants() {
  Log("Comparando permissoes...");
  // The missing ones, grouped as one GRANT per object, grantee and option.
  using TKey = std::tuple<std::string, int, std::string, int, int>;
  // Ordered maps keep the keys sorted, so the grouped GRANTs come out in key order.
  std::map<TKey, std::vector<std::string>> missing;
  std::map<TKey, std::vector<TObjectKey>> needs;
  auto identity = [](const TGrant& AGrant) {
    return std::tie(AGrant.Object, AGrant.ObjectType, AGrant.User, AGrant.UserType,
                    AGrant.Privilege, AGrant.GrantOption, AGrant.Field);
  };
  // A permission of a kind this pass cannot write is left out.
  auto unknownKind = [this](const TGrant& AGrant) {
    Fail(Format("permissao %s sobre %s para %s nao incluida: tipo desconhecido",
                AGrant.Privilege.c_str(), AGrant.Object.c_str(), AGrant.User.c_str()));
  };
  auto emitGrant = [this](const std::string& AStatement, std::vector<TObjectKey> ANeeds) {
    TScriptItem item;
    item.Name = AStatement;
    item.Statements = {{true, AStatement}};
    item.Needs = std::move(ANeeds);
    Emit(std::move(item));
    Log("Permissao ausente: " + AStatement);
  };
  // The elements are tuples of references into the FTarget.Grants rows, compared field by field.
  std::set<decltype(identity(TGrant{}))> held;
  for (const auto& grant : FTarget.Grants) held.insert(identity(grant));
  for (const auto& grant : FMaster.Grants) {
    // A master row counts as held only when it is equal on every field; one differing only in
    // option is missing and is granted again with the master's option.
    if (held.count(identity(grant))) continue;
    // GrantOption 2 writes WITH ADMIN OPTION, and any other non-zero value writes WITH GRANT
    // OPTION.
    std::string option = grant.GrantOption == 2 ? " WITH ADMIN OPTION"
                         : grant.GrantOption    ? " WITH GRANT OPTION"
                                                : "";
    std::string statement;
    // Privilege M is written as GRANT <object> TO <grantee>, the membership form, one statement
    // per row.
    if (grant.Privilege == "M") {
      statement = "GRANT " + QuoteIdentifier(grant.Object) + " TO " + GranteeClause(grant) + option;
    } else if (grant.ObjectType >= 20) {
      std::string right = MetadataRight(grant);
      if (right.empty()) {
        unknownKind(grant);
        continue;
      }
      statement = "GRANT " + right + " TO " + GranteeClause(grant) + option;
    }
    if (!statement.empty()) {
      emitGrant(statement, GrantNeeds(grant));
      continue;
    }
    std::string word = PrivilegeWord(grant.Privilege);
    if (word.empty()) {
      unknownKind(grant);
      continue;
    }
    // A column privilege becomes e.g. UPDATE (<field>), so rows for several columns of one object
    // join in one statement.
    if (!grant.Field.empty()) word += " (" + QuoteIdentifier(grant.Field) + ")";
    TKey key{grant.Object, grant.ObjectType, grant.User, grant.UserType, grant.GrantOption};
    missing[key].push_back(word);
    std::vector<TObjectKey> grantNeeds = GrantNeeds(grant);
    // Needs build up per key and may repeat across the rows of one group.
    needs[key].insert(needs[key].end(), grantNeeds.begin(), grantNeeds.end());
  }
  for (const auto& [key, words] : missing) {
    const auto& [object, objectType, user, userType, option] = key;
    // A TGrant rebuilt from the key, with privilege and field left empty, feeds ObjectClause and
    // GranteeClause.
    TGrant grant{user, userType, object, objectType, "", option, ""};
    // Here any non-zero option is written as WITH GRANT OPTION.
    emitGrant("GRANT " + JoinItems(words) + " ON " + ObjectClause(grant) + " TO " +
                  GranteeClause(grant) + (option ? " WITH GRANT OPTION" : ""),
              needs[key]);
  }
}
