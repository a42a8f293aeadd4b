#include <map>
#include <set>
#include <tuple>

#include "compare/TSchemaComparer.h"
#include "script/ScriptWriter.h"
#include "script/SqlNames.h"

namespace {

std::string PrivilegeWord(const std::string& ACode) {
  static const std::map<std::string, std::string> kWords = {
      {"S", "SELECT"}, {"I", "INSERT"},     {"U", "UPDATE"}, {"D", "DELETE"},
      {"R", "REFERENCES"}, {"X", "EXECUTE"}, {"G", "USAGE"}};
  auto word = kWords.find(ACode);
  return word == kWords.end() ? "" : word->second;
}

std::string ObjectClause(const TGrant& AGrant) {
  static const std::map<int, std::string> kKinds = {
      {5, "PROCEDURE "}, {15, "FUNCTION "}, {18, "PACKAGE "}, {14, "SEQUENCE "}, {7, "EXCEPTION "}};
  auto kind = kKinds.find(AGrant.ObjectType);
  return (kind == kKinds.end() ? "" : kind->second) + QuoteIdentifier(AGrant.Object);
}

std::string GranteeClause(const TGrant& AGrant) {
  static const std::map<int, std::string> kKinds = {{13, "ROLE "},     {5, "PROCEDURE "}, {2, "TRIGGER "},
                                                   {1, "VIEW "},      {15, "FUNCTION "}, {18, "PACKAGE "}};
  if (AGrant.UserType == 8 && AGrant.User == "PUBLIC") return "PUBLIC";
  auto kind = kKinds.find(AGrant.UserType);
  return (kind == kKinds.end() ? "" : kind->second) + QuoteIdentifier(AGrant.User);
}

}  // namespace

// The master's permissions the target lacks are granted, last, once every object exists. A
// permission only the target holds is the customer's own: it stays.
void TSchemaComparer::CompareGrants() {
  Log("Comparando permissoes...");
  // The missing ones, grouped as one GRANT per object, grantee and option.
  using TKey = std::tuple<std::string, int, std::string, int, bool>;
  std::map<TKey, std::vector<std::string>> missing;
  auto identity = [](const TGrant& AGrant) {
    return std::tie(AGrant.Object, AGrant.ObjectType, AGrant.User, AGrant.UserType, AGrant.Privilege,
                    AGrant.GrantOption, AGrant.Field);
  };
  std::set<decltype(identity(TGrant{}))> held;
  for (const auto& grant : FTarget.Grants) held.insert(identity(grant));
  for (const auto& grant : FMaster.Grants) {
    std::string word = PrivilegeWord(grant.Privilege);
    if (word.empty() || held.count(identity(grant))) continue;
    if (!grant.Field.empty()) word += " (" + QuoteIdentifier(grant.Field) + ")";
    missing[{grant.Object, grant.ObjectType, grant.User, grant.UserType, grant.GrantOption}].push_back(word);
  }
  for (const auto& [key, words] : missing) {
    const auto& [object, objectType, user, userType, option] = key;
    TGrant grant{user, userType, object, objectType, "", option, ""};
    std::string list;
    for (const auto& word : words) list += (list.empty() ? "" : ", ") + word;
    std::string statement = "GRANT " + list + " ON " + ObjectClause(grant) + " TO " + GranteeClause(grant) +
                            (option ? " WITH GRANT OPTION" : "");
    AddPsqlBlock(FScript, statement);
    Log("Permissao ausente: " + statement);
  }
}
