#include "catalog/TCatalogReader.h"

#include <functional>
#include <map>

#include "TFbConnection.h"
#include "TFbStatement.h"
#include "TFbTransaction.h"
#include "text/TextRules.h"

namespace {

using fb::TFbStatement;
using fb::TFbValue;

// Widths, in characters, of the sources read inline. A row's message is as long as all its
// columns at their widest, and the server sends fewer rows per round trip the longer the
// message: the many short sources (defaults, checks) go narrow, the few long ones wide.
constexpr int kShortSource = 2000;
constexpr int kLongSource = 8000;

// The SQL of a source column read inline: its text as "<alias>" when it fits the width
// (NULL otherwise), and its length in bytes as "<alias>_len" (NULL when the source is).
std::string Inline(const std::string& AColumn, const std::string& AAlias, int AWidth) {
  return Format("iif(octet_length(%s) <= %d, cast(%s as varchar(%d)), null) %s, octet_length(%s) %s_len",
                AColumn.c_str(), AWidth, AColumn.c_str(), AWidth, AAlias.c_str(), AColumn.c_str(),
                AAlias.c_str());
}

std::string Name(const std::string& AColumn) { return "trim(trailing from " + AColumn + ")"; }

int Int(const TFbStatement& ARow, const char* AAlias) {
  return static_cast<int>(ARow.FieldByName(AAlias).AsInteger());
}
// -1 for NULL: "not stated" differs from 0 for character sets and collations.
int IntOrNone(const TFbStatement& ARow, const char* AAlias) {
  const TFbValue& value = ARow.FieldByName(AAlias);
  return value.IsNull() ? -1 : static_cast<int>(value.AsInteger());
}
std::string Text(const TFbStatement& ARow, const char* AAlias) {
  return ARow.FieldByName(AAlias).AsString();
}

std::string Key(std::initializer_list<std::string> AParts) {
  std::string key;
  for (const auto& part : AParts) key += part + '\x01';
  return key;
}

// The sources of one kind that were too long to come inline, fetched afterwards as BLOBs by
// one query that selects the key columns and then the source.
struct TLongSources {
  std::string Sql;
  int KeyCount = 1;
  std::map<std::string, std::function<void(const std::string&)>> Setters;
};

// The follow-up query of a source column: the key columns, then the source, of the rows of
// `AFromWhere` (a from clause with its where clause) whose source is longer than `AWidth`.
TLongSources LongSources(const std::string& AKeys, int AKeyCount, const std::string& AColumn,
                         const std::string& AFromWhere, int AWidth) {
  return {"select " + AKeys + ", " + AColumn + AFromWhere + " and octet_length(" + AColumn +
              ") > " + std::to_string(AWidth),
          AKeyCount,
          {}};
}

class TReader {
 public:
  explicit TReader(fb::TFbConnection& ADatabase) : FDatabase(ADatabase) {
    FTransaction.SetDefaultDatabase(&ADatabase);
    // One snapshot: every query sees the same catalog.
    FTransaction.Params() = {"read", "concurrency", "nowait"};
    FTransaction.StartTransaction();
  }

  template <class OnRow>
  void Each(const std::string& ASql, OnRow AOnRow) {
    TFbStatement statement;
    statement.SetDatabase(&FDatabase);
    statement.SetTransaction(&FTransaction);
    statement.SetParamCheck(false);
    statement.SetSQL(ASql);
    for (statement.ExecQuery(); !statement.Eof(); statement.Next()) AOnRow(statement);
    statement.Close();
  }

  // The source of the current row under `AAlias`: its text when it came inline; otherwise
  // empty for now, and `ASetter` receives it once the long sources are fetched.
  std::string Source(const TFbStatement& ARow, const std::string& AAlias, TLongSources& ALong,
                     const std::string& AKey, std::function<void(const std::string&)> ASetter) {
    if (ARow.FieldByName(AAlias + "_len").IsNull()) return {};
    const TFbValue& text = ARow.FieldByName(AAlias);
    if (!text.IsNull()) return text.AsString();
    ALong.Setters[AKey] = std::move(ASetter);
    return {};
  }

  void FetchLong(TLongSources& ALong) {
    if (ALong.Setters.empty()) return;
    Each(ALong.Sql, [&](const TFbStatement& row) {
      std::string key;
      for (int i = 0; i < ALong.KeyCount; ++i) key += row.Field(i).AsString() + '\x01';
      auto setter = ALong.Setters.find(key);
      if (setter != ALong.Setters.end()) setter->second(row.Field(ALong.KeyCount).AsString());
    });
  }

  void Finish() { FTransaction.Commit(); }

 private:
  fb::TFbConnection& FDatabase;
  fb::TFbTransaction FTransaction;
};

const char* const kUserRelation = "coalesce(r.rdb$system_flag, 0) = 0";

void ReadCharacterSets(TReader& AReader, TCatalog& ACatalog) {
  AReader.Each("select " + Name("rdb$character_set_name") + " cs from rdb$database",
               [&](const TFbStatement& row) { ACatalog.DefaultCharSet = Text(row, "cs"); });
  if (ACatalog.DefaultCharSet.empty()) ACatalog.DefaultCharSet = "NONE";
  AReader.Each("select rdb$character_set_id id, " + Name("rdb$character_set_name") +
                   " name, coalesce(rdb$bytes_per_character, 1) bytes, " +
                   Name("rdb$default_collate_name") + " default_collation from rdb$character_sets",
               [&](const TFbStatement& row) {
                 ACatalog.CharacterSets.push_back(
                     {Int(row, "id"), Text(row, "name"), Int(row, "bytes"), Text(row, "default_collation")});
               });
  AReader.Each("select rdb$character_set_id cs, rdb$collation_id id, " + Name("rdb$collation_name") +
                   " name from rdb$collations",
               [&](const TFbStatement& row) {
                 ACatalog.Collations.push_back({Int(row, "cs"), Int(row, "id"), Text(row, "name")});
               });
}

void ReadRelations(TReader& AReader, TCatalog& ACatalog) {
  const std::string from = " from rdb$relations r where " + std::string(kUserRelation);
  const std::string key = Name("rdb$relation_name");
  TLongSources viewSources = LongSources(key, 1, "rdb$view_source", from, kLongSource);
  TLongSources descriptions = LongSources(key, 1, "rdb$description", from, kShortSource);
  AReader.Each(
      "select " + Name("rdb$relation_name") + " name, iif(rdb$view_blr is null, 0, 1) is_view, "
      "coalesce(rdb$relation_type, 0) relation_type, " + Name("rdb$external_file") +
          " external_file, " + Inline("rdb$view_source", "view_source", kLongSource) + ", " +
          Inline("rdb$description", "description", kShortSource) + from + " order by rdb$relation_name",
      [&](const TFbStatement& row) {
        bool isView = Int(row, "is_view") == 1;
        auto& list = isView ? ACatalog.Views : ACatalog.Tables;
        size_t i = list.size();
        TRelation relation;
        relation.Name = Text(row, "name");
        relation.IsView = isView;
        relation.RelationType = Int(row, "relation_type");
        relation.ExternalFile = Text(row, "external_file");
        std::string k = Key({relation.Name});
        relation.ViewSource = AReader.Source(row, "view_source", viewSources, k,
                                             [&list, i](const std::string& s) { list[i].ViewSource = s; });
        relation.Description = AReader.Source(
            row, "description", descriptions, k,
            [&list, i](const std::string& s) { list[i].Description = s; });
        list.push_back(std::move(relation));
      });
  AReader.FetchLong(viewSources);
  AReader.FetchLong(descriptions);
}

void ReadColumns(TReader& AReader, TCatalog& ACatalog) {
  std::map<std::string, TRelation*> relations;
  for (auto* list : {&ACatalog.Tables, &ACatalog.Views})
    for (auto& relation : *list) relations[relation.Name] = &relation;
  // The columns without their sources: most have none, and narrow rows come many at a time.
  AReader.Each(
      "select " + Name("rf.rdb$relation_name") + " relation_name, " + Name("rf.rdb$field_name") +
          " field_name, coalesce(rf.rdb$field_position, 0) field_position, " +
          Name("rf.rdb$field_source") + " field_source, coalesce(rf.rdb$null_flag, 0) null_flag, "
          "rf.rdb$collation_id collation_id, rf.rdb$identity_type identity_type, " +
          Name("rf.rdb$generator_name") + " generator_name, coalesce(g.rdb$initial_value, 0) "
          "identity_start, " + Name("rf.rdb$base_field") +
          " base_field from rdb$relation_fields rf join rdb$relations r on r.rdb$relation_name = "
          "rf.rdb$relation_name left join rdb$generators g on g.rdb$generator_name = "
          "rf.rdb$generator_name where " + kUserRelation +
          " order by rf.rdb$relation_name, rf.rdb$field_position",
      [&](const TFbStatement& row) {
        auto relation = relations.find(Text(row, "relation_name"));
        if (relation == relations.end()) return;
        TColumn column;
        column.Name = Text(row, "field_name");
        column.Position = Int(row, "field_position");
        column.Domain = Text(row, "field_source");
        column.NotNull = Int(row, "null_flag") == 1;
        column.CollationId = IntOrNone(row, "collation_id");
        column.Identity = !row.FieldByName("identity_type").IsNull();
        column.IdentityGenerator = Text(row, "generator_name");
        column.IdentityStart = row.FieldByName("identity_start").AsInteger();
        column.BaseField = Text(row, "base_field");
        relation->second->Columns.push_back(std::move(column));
      });
  // Then the few columns with a default or a description of their own.
  auto column = [&](const std::string& ARelation, const std::string& AName) -> TColumn* {
    auto relation = relations.find(ARelation);
    if (relation == relations.end()) return nullptr;
    for (auto& c : relation->second->Columns)
      if (c.Name == AName) return &c;
    return nullptr;
  };
  const std::string from = " from rdb$relation_fields rf join rdb$relations r on r.rdb$relation_name = "
                           "rf.rdb$relation_name where " + std::string(kUserRelation);
  const std::string keys = Name("rf.rdb$relation_name") + ", " + Name("rf.rdb$field_name");
  TLongSources defaults = LongSources(keys, 2, "rf.rdb$default_source", from, kShortSource);
  TLongSources descriptions = LongSources(keys, 2, "rf.rdb$description", from, kShortSource);
  AReader.Each("select " + keys + ", " + Inline("rf.rdb$default_source", "default_source", kShortSource) +
                   ", " + Inline("rf.rdb$description", "description", kShortSource) + from +
                   " and (rf.rdb$default_source is not null or rf.rdb$description is not null)",
               [&](const TFbStatement& row) {
                 std::string relation = row.Field(0).AsString(), name = row.Field(1).AsString();
                 TColumn* c = column(relation, name);
                 if (!c) return;
                 std::string key = Key({relation, name});
                 c->DefaultSource = AReader.Source(row, "default_source", defaults, key,
                                                   [c](const std::string& s) { c->DefaultSource = s; });
                 c->Description = AReader.Source(row, "description", descriptions, key,
                                                 [c](const std::string& s) { c->Description = s; });
               });
  AReader.FetchLong(defaults);
  AReader.FetchLong(descriptions);
}

void ReadDomains(TReader& AReader, TCatalog& ACatalog) {
  // The user's domains and every entry a user column, parameter or argument is typed by
  // (which may be a system one, as for a view column over a system table).
  const std::string used =
      " from rdb$fields f where (coalesce(f.rdb$system_flag, 0) = 0 or exists (select 1 from "
      "rdb$relation_fields rf join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name "
      "where rf.rdb$field_source = f.rdb$field_name and " + std::string(kUserRelation) +
      ") or exists (select 1 from rdb$procedure_parameters pp where pp.rdb$field_source = "
      "f.rdb$field_name and coalesce(pp.rdb$system_flag, 0) = 0) or exists (select 1 from "
      "rdb$function_arguments fa where fa.rdb$field_source = f.rdb$field_name and "
      "coalesce(fa.rdb$system_flag, 0) = 0))";
  AReader.Each(
      "select " + Name("f.rdb$field_name") + " name, coalesce(f.rdb$field_type, 0) field_type, "
      "coalesce(f.rdb$field_sub_type, 0) field_sub_type, coalesce(f.rdb$field_scale, 0) field_scale, "
      "coalesce(f.rdb$field_length, 0) field_length, coalesce(f.rdb$character_length, 0) "
      "char_len, coalesce(f.rdb$field_precision, 0) field_precision, f.rdb$character_set_id "
      "charset_id, f.rdb$collation_id collation_id, coalesce(f.rdb$segment_length, 0) "
      "segment_length, coalesce(f.rdb$null_flag, 0) null_flag" + used + " order by f.rdb$field_name",
      [&](const TFbStatement& row) {
        TDomain domain;
        domain.Name = Text(row, "name");
        domain.Type.Type = Int(row, "field_type");
        domain.Type.SubType = Int(row, "field_sub_type");
        domain.Type.Scale = Int(row, "field_scale");
        domain.Type.Length = Int(row, "field_length");
        domain.Type.CharLength = Int(row, "char_len");
        domain.Type.Precision = Int(row, "field_precision");
        domain.Type.CharSetId = IntOrNone(row, "charset_id");
        domain.Type.CollationId = IntOrNone(row, "collation_id");
        domain.Type.SegmentLength = Int(row, "segment_length");
        domain.NotNull = Int(row, "null_flag") == 1;
        ACatalog.Domains.push_back(std::move(domain));
      });
  std::map<std::string, size_t> byName;
  for (size_t i = 0; i < ACatalog.Domains.size(); ++i) byName[ACatalog.Domains[i].Name] = i;
  auto& domains = ACatalog.Domains;
  const std::string key = Name("f.rdb$field_name");
  const char* const sources[] = {"rdb$default_source", "rdb$validation_source",
                                 "rdb$computed_source", "rdb$description"};
  std::vector<TLongSources> longSources;
  for (const char* source : sources)
    longSources.push_back(LongSources(key, 1, std::string("f.") + source, used, kShortSource));
  AReader.Each(
      "select " + key + " name, " + Inline("f.rdb$default_source", "default_source", kShortSource) +
          ", " + Inline("f.rdb$validation_source", "check_source", kShortSource) + ", " +
          Inline("f.rdb$computed_source", "computed_source", kShortSource) + ", " +
          Inline("f.rdb$description", "description", kShortSource) + used +
          " and (f.rdb$default_source is not null or f.rdb$validation_source is not null or "
          "f.rdb$computed_source is not null or f.rdb$description is not null)",
      [&](const TFbStatement& row) {
        auto found = byName.find(Text(row, "name"));
        if (found == byName.end()) return;
        size_t i = found->second;
        std::string k = Key({domains[i].Name});
        domains[i].DefaultSource = AReader.Source(
            row, "default_source", longSources[0], k,
            [&domains, i](const std::string& s) { domains[i].DefaultSource = s; });
        domains[i].CheckSource = AReader.Source(
            row, "check_source", longSources[1], k,
            [&domains, i](const std::string& s) { domains[i].CheckSource = s; });
        domains[i].ComputedSource = AReader.Source(
            row, "computed_source", longSources[2], k,
            [&domains, i](const std::string& s) { domains[i].ComputedSource = s; });
        domains[i].Description = AReader.Source(
            row, "description", longSources[3], k,
            [&domains, i](const std::string& s) { domains[i].Description = s; });
      });
  for (auto& longSource : longSources) AReader.FetchLong(longSource);
  AReader.Each("select " + Name("rdb$field_name") + " name, rdb$lower_bound lower_bound, "
               "rdb$upper_bound upper_bound from rdb$field_dimensions order by rdb$field_name, "
               "rdb$dimension",
               [&](const TFbStatement& row) {
                 auto found = byName.find(Text(row, "name"));
                 if (found == byName.end()) return;
                 domains[found->second].Type.Dimensions.emplace_back(Int(row, "lower_bound"),
                                                                     Int(row, "upper_bound"));
               });
}

void ReadGenerators(TReader& AReader, TCatalog& ACatalog) {
  auto& list = ACatalog.Generators;
  const std::string from = " from rdb$generators where coalesce(rdb$system_flag, 0) = 0";
  TLongSources descriptions =
      LongSources(Name("rdb$generator_name"), 1, "rdb$description", from, kShortSource);
  AReader.Each("select " + Name("rdb$generator_name") + " name, coalesce(rdb$initial_value, 0) "
               "initial_value, coalesce(rdb$generator_increment, 1) generator_increment, " +
                   Inline("rdb$description", "description", kShortSource) + from +
                   " order by rdb$generator_name",
               [&](const TFbStatement& row) {
                 size_t i = list.size();
                 TGenerator generator;
                 generator.Name = Text(row, "name");
                 generator.InitialValue = row.FieldByName("initial_value").AsInteger();
                 generator.Increment = row.FieldByName("generator_increment").AsInteger();
                 generator.Description = AReader.Source(
                     row, "description", descriptions, Key({generator.Name}),
                     [&list, i](const std::string& s) { list[i].Description = s; });
                 list.push_back(std::move(generator));
               });
  AReader.FetchLong(descriptions);
}

// The parameters of procedures or the arguments of functions, one query for all of them.
// `AColumns` maps the aliases the reading expects onto the catalog's columns; `AFromWhere`
// ends with the where clause; `AOwner` finds the list a row's owner keeps.
void ReadParameters(TReader& AReader, const std::string& AColumns, const std::string& AFromWhere,
                    const std::string& AOwnerColumn, const std::string& ANameColumn,
                    const std::string& AOrder,
                    std::function<std::vector<TParameter>*(const std::string&)> AOwner) {
  const std::string keys = Name(AOwnerColumn) + ", " + Name(ANameColumn);
  const std::string prefix = AOwnerColumn.substr(0, AOwnerColumn.find('.') + 1);
  TLongSources defaults =
      LongSources(keys, 2, prefix + "rdb$default_source", AFromWhere, kShortSource);
  TLongSources descriptions = LongSources(keys, 2, prefix + "rdb$description", AFromWhere, kShortSource);
  AReader.Each(
      "select " + Name(AOwnerColumn) + " owner_name, " + Name(ANameColumn) + " parameter_name, " +
          AColumns + ", " + Inline(prefix + "rdb$default_source", "default_source", kShortSource) +
          ", " + Inline(prefix + "rdb$description", "description", kShortSource) + AFromWhere +
          " order by " + AOrder,
      [&](const TFbStatement& row) {
        std::vector<TParameter>* list = AOwner(Text(row, "owner_name"));
        if (!list) return;
        TParameter parameter;
        parameter.Name = Text(row, "parameter_name");
        parameter.Number = Int(row, "parameter_number");
        parameter.Kind = Int(row, "parameter_type");
        parameter.Domain = Text(row, "field_source");
        parameter.NotNull = Int(row, "null_flag") == 1;
        parameter.CollationId = IntOrNone(row, "collation_id");
        parameter.TypeOf = Int(row, "mechanism") == 1;
        parameter.TypeOfRelation = Text(row, "relation_name");
        parameter.TypeOfField = Text(row, "field_name");
        size_t i = list->size();
        std::string k = Key({Text(row, "owner_name"), parameter.Name});
        parameter.DefaultSource = AReader.Source(
            row, "default_source", defaults, k,
            [list, i](const std::string& s) { (*list)[i].DefaultSource = s; });
        parameter.Description = AReader.Source(
            row, "description", descriptions, k,
            [list, i](const std::string& s) { (*list)[i].Description = s; });
        list->push_back(std::move(parameter));
      });
  AReader.FetchLong(defaults);
  AReader.FetchLong(descriptions);
}

// The columns every parameter row carries, whatever catalog table it comes from.
std::string ParameterColumns(const std::string& APrefix, const std::string& ANumber,
                             const std::string& AKind, const std::string& AMechanism) {
  return ANumber + " parameter_number, " + AKind + " parameter_type, " +
         Name(APrefix + "rdb$field_source") + " field_source, coalesce(" + APrefix +
         "rdb$null_flag, 0) null_flag, " + APrefix + "rdb$collation_id collation_id, coalesce(" +
         AMechanism + ", 0) mechanism, " + Name(APrefix + "rdb$relation_name") +
         " relation_name, " + Name(APrefix + "rdb$field_name") + " field_name";
}

// Routines (procedures, functions, packages) with their sources and descriptions: `ASources`
// names the source columns and the aliases they are read under.
template <class T>
void ReadRoutines(TReader& AReader, std::vector<T>& AList, const std::string& ANameColumn,
                  const std::string& AExtraColumns, const std::string& AFromWhere,
                  const std::vector<std::pair<std::string, std::string T::*>>& ASources,
                  std::function<void(const TFbStatement&, T&)> AOnRow) {
  std::vector<TLongSources> longSources;
  std::string columns = Name(ANameColumn) + " name" + AExtraColumns;
  for (const auto& [column, member] : ASources) {
    longSources.push_back(LongSources(Name(ANameColumn), 1, column, AFromWhere, kLongSource));
    columns += ", " + Inline(column, "source" + std::to_string(longSources.size()), kLongSource);
  }
  TLongSources descriptions =
      LongSources(Name(ANameColumn), 1, "rdb$description", AFromWhere, kShortSource);
  columns += ", " + Inline("rdb$description", "description", kShortSource);
  AReader.Each("select " + columns + AFromWhere + " order by " + ANameColumn,
               [&](const TFbStatement& row) {
                 size_t i = AList.size();
                 T routine;
                 routine.Name = Text(row, "name");
                 std::string k = Key({routine.Name});
                 for (size_t n = 0; n < ASources.size(); ++n) {
                   auto member = ASources[n].second;
                   routine.*member = AReader.Source(
                       row, "source" + std::to_string(n + 1), longSources[n], k,
                       [&AList, i, member](const std::string& s) { AList[i].*member = s; });
                 }
                 routine.Description = AReader.Source(
                     row, "description", descriptions, k,
                     [&AList, i](const std::string& s) { AList[i].Description = s; });
                 AOnRow(row, routine);
                 AList.push_back(std::move(routine));
               });
  for (auto& longSource : longSources) AReader.FetchLong(longSource);
  AReader.FetchLong(descriptions);
}

void ReadProcedures(TReader& AReader, TCatalog& ACatalog) {
  ReadRoutines<TProcedure>(
      AReader, ACatalog.Procedures, "rdb$procedure_name",
      ", coalesce(rdb$procedure_type, 0) procedure_type",
      " from rdb$procedures where coalesce(rdb$system_flag, 0) = 0 and rdb$package_name is null",
      {{"rdb$procedure_source", &TProcedure::Source}},
      [](const TFbStatement& row, TProcedure& procedure) {
        procedure.ProcedureType = Int(row, "procedure_type");
      });
  std::map<std::string, TProcedure*> byName;
  for (auto& procedure : ACatalog.Procedures) byName[procedure.Name] = &procedure;
  ReadParameters(
      AReader,
      ParameterColumns("pp.", "pp.rdb$parameter_number", "pp.rdb$parameter_type",
                       "pp.rdb$parameter_mechanism"),
      " from rdb$procedure_parameters pp join rdb$procedures p on p.rdb$procedure_name = "
      "pp.rdb$procedure_name and p.rdb$package_name is null where pp.rdb$package_name is null "
      "and coalesce(p.rdb$system_flag, 0) = 0",
      "pp.rdb$procedure_name", "pp.rdb$parameter_name",
      "pp.rdb$procedure_name, pp.rdb$parameter_type, pp.rdb$parameter_number",
      [&](const std::string& owner) -> std::vector<TParameter>* {
        auto found = byName.find(owner);
        return found == byName.end() ? nullptr : &found->second->Parameters;
      });
}

void ReadFunctions(TReader& AReader, TCatalog& ACatalog) {
  ReadRoutines<TFunction>(
      AReader, ACatalog.Functions, "rdb$function_name",
      ", coalesce(rdb$deterministic_flag, 0) deterministic_flag, coalesce(rdb$return_argument, 0) "
      "return_argument",
      " from rdb$functions where coalesce(rdb$system_flag, 0) = 0 and rdb$package_name is null "
      "and coalesce(rdb$legacy_flag, 0) = 0",
      {{"rdb$function_source", &TFunction::Source}},
      [](const TFbStatement& row, TFunction& function) {
        function.Deterministic = Int(row, "deterministic_flag") == 1;
        function.ReturnArgument = Int(row, "return_argument");
      });
  std::map<std::string, TFunction*> byName;
  for (auto& function : ACatalog.Functions) byName[function.Name] = &function;
  ReadParameters(
      AReader,
      ParameterColumns("fa.", "fa.rdb$argument_position", "0", "fa.rdb$argument_mechanism"),
      " from rdb$function_arguments fa join rdb$functions f on f.rdb$function_name = "
      "fa.rdb$function_name and f.rdb$package_name is null where fa.rdb$package_name is null and "
      "coalesce(f.rdb$system_flag, 0) = 0 and coalesce(f.rdb$legacy_flag, 0) = 0",
      "fa.rdb$function_name", "fa.rdb$argument_name",
      "fa.rdb$function_name, fa.rdb$argument_position",
      [&](const std::string& owner) -> std::vector<TParameter>* {
        auto found = byName.find(owner);
        return found == byName.end() ? nullptr : &found->second->Arguments;
      });
}

void ReadPackages(TReader& AReader, TCatalog& ACatalog) {
  ReadRoutines<TPackage>(AReader, ACatalog.Packages, "rdb$package_name", "",
                         " from rdb$packages where coalesce(rdb$system_flag, 0) = 0",
                         {{"rdb$package_header_source", &TPackage::HeaderSource},
                          {"rdb$package_body_source", &TPackage::BodySource}},
                         [](const TFbStatement&, TPackage&) {});
}

void ReadExceptions(TReader& AReader, TCatalog& ACatalog) {
  ReadRoutines<TException>(
      AReader, ACatalog.Exceptions, "rdb$exception_name",
      ", coalesce(rdb$exception_number, 0) exception_number, rdb$message message",
      " from rdb$exceptions where coalesce(rdb$system_flag, 0) = 0", {},
      [](const TFbStatement& row, TException& exception) {
        exception.Number = Int(row, "exception_number");
        exception.Message = Text(row, "message");
      });
}

void ReadTriggers(TReader& AReader, TCatalog& ACatalog) {
  // The triggers behind CHECK constraints are the constraints' own: they are not the user's.
  ReadRoutines<TTrigger>(
      AReader, ACatalog.Triggers, "rdb$trigger_name",
      ", " + Name("rdb$relation_name") + " relation_name, coalesce(rdb$trigger_type, 0) "
      "trigger_type, coalesce(rdb$trigger_sequence, 0) trigger_sequence, "
      "coalesce(rdb$trigger_inactive, 0) trigger_inactive",
      " from rdb$triggers t where coalesce(t.rdb$system_flag, 0) = 0 and not exists (select 1 "
      "from rdb$check_constraints cc where cc.rdb$trigger_name = t.rdb$trigger_name)",
      {{"rdb$trigger_source", &TTrigger::Source}},
      [](const TFbStatement& row, TTrigger& trigger) {
        trigger.Relation = Text(row, "relation_name");
        trigger.Type = row.FieldByName("trigger_type").AsInteger();
        trigger.Sequence = Int(row, "trigger_sequence");
        trigger.Inactive = Int(row, "trigger_inactive") == 1;
      });
}

void ReadIndicesAndConstraints(TReader& AReader, TCatalog& ACatalog) {
  auto& indices = ACatalog.Indices;
  const std::string where =
      " from rdb$indices i join rdb$relations r on r.rdb$relation_name = i.rdb$relation_name "
      "left join rdb$relation_constraints rc on rc.rdb$index_name = i.rdb$index_name where " +
      std::string(kUserRelation);
  TLongSources expressions =
      LongSources(Name("i.rdb$index_name"), 1, "i.rdb$expression_source", where, kShortSource);
  TLongSources descriptions =
      LongSources(Name("i.rdb$index_name"), 1, "i.rdb$description", where, kShortSource);
  AReader.Each("select " + Name("i.rdb$index_name") + " name, " + Name("i.rdb$relation_name") +
                   " relation_name, coalesce(i.rdb$unique_flag, 0) unique_flag, "
                   "coalesce(i.rdb$index_type, 0) index_type, coalesce(i.rdb$index_inactive, 0) "
                   "inactive, " + Name("rc.rdb$constraint_name") + " constraint_name, " +
                   Inline("i.rdb$expression_source", "expression", kShortSource) + ", " +
                   Inline("i.rdb$description", "description", kShortSource) + where +
                   " order by i.rdb$index_name",
               [&](const TFbStatement& row) {
                 size_t i = indices.size();
                 TIndex index;
                 index.Name = Text(row, "name");
                 index.Relation = Text(row, "relation_name");
                 index.Unique = Int(row, "unique_flag") == 1;
                 index.Descending = Int(row, "index_type") == 1;
                 index.Inactive = Int(row, "inactive") == 1;
                 index.Constraint = Text(row, "constraint_name");
                 index.ExpressionSource = AReader.Source(
                     row, "expression", expressions, Key({index.Name}),
                     [&indices, i](const std::string& s) { indices[i].ExpressionSource = s; });
                 index.Description = AReader.Source(
                     row, "description", descriptions, Key({index.Name}),
                     [&indices, i](const std::string& s) { indices[i].Description = s; });
                 indices.push_back(std::move(index));
               });
  AReader.FetchLong(expressions);
  AReader.FetchLong(descriptions);
  std::map<std::string, TIndex*> byName;
  for (auto& index : indices) byName[index.Name] = &index;
  AReader.Each("select " + Name("s.rdb$index_name") + " index_name, " + Name("s.rdb$field_name") +
                   " field_name from rdb$index_segments s join rdb$indices i on i.rdb$index_name = "
                   "s.rdb$index_name join rdb$relations r on r.rdb$relation_name = "
                   "i.rdb$relation_name where " + kUserRelation +
                   " order by s.rdb$index_name, s.rdb$field_position",
               [&](const TFbStatement& row) {
                 auto found = byName.find(Text(row, "index_name"));
                 if (found != byName.end()) found->second->Segments.push_back(Text(row, "field_name"));
               });

  // Keys and checks; a foreign key's referenced key comes from the unique constraint it names.
  auto& constraints = ACatalog.Constraints;
  const std::string from =
      " from rdb$relation_constraints rc join rdb$relations r on r.rdb$relation_name = "
      "rc.rdb$relation_name left join rdb$ref_constraints refc on refc.rdb$constraint_name = "
      "rc.rdb$constraint_name left join rdb$relation_constraints urc on urc.rdb$constraint_name = "
      "refc.rdb$const_name_uq where " + std::string(kUserRelation) +
      " and rc.rdb$constraint_type in ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY', 'CHECK')";
  const std::string checkSource =
      "(select first 1 t.rdb$trigger_source from rdb$check_constraints cc join rdb$triggers t on "
      "t.rdb$trigger_name = cc.rdb$trigger_name where cc.rdb$constraint_name = "
      "rc.rdb$constraint_name order by t.rdb$trigger_name)";
  TLongSources checks = LongSources(Name("rc.rdb$constraint_name"), 1, checkSource, from, kShortSource);
  AReader.Each("select " + Name("rc.rdb$constraint_name") + " name, " + Name("rc.rdb$relation_name") +
                   " relation_name, " + Name("rc.rdb$constraint_type") + " constraint_type, " +
                   Name("rc.rdb$index_name") + " index_name, " + Name("refc.rdb$update_rule") +
                   " update_rule, " + Name("refc.rdb$delete_rule") + " delete_rule, " +
                   Name("urc.rdb$relation_name") + " ref_relation_name, " +
                   Name("urc.rdb$index_name") + " ref_index_name, " +
                   Inline(checkSource, "check_source", kShortSource) + from +
                   " order by rc.rdb$constraint_name",
               [&](const TFbStatement& row) {
                 size_t i = constraints.size();
                 TConstraint constraint;
                 constraint.Name = Text(row, "name");
                 constraint.Relation = Text(row, "relation_name");
                 constraint.Type = Text(row, "constraint_type");
                 constraint.Index = Text(row, "index_name");
                 constraint.UpdateRule = Text(row, "update_rule");
                 constraint.DeleteRule = Text(row, "delete_rule");
                 constraint.ReferencedRelation = Text(row, "ref_relation_name");
                 if (auto found = byName.find(constraint.Index); found != byName.end())
                   constraint.Columns = found->second->Segments;
                 if (auto found = byName.find(Text(row, "ref_index_name")); found != byName.end())
                   constraint.ReferencedColumns = found->second->Segments;
                 constraint.CheckSource = AReader.Source(
                     row, "check_source", checks, Key({constraint.Name}),
                     [&constraints, i](const std::string& s) { constraints[i].CheckSource = s; });
                 constraints.push_back(std::move(constraint));
               });
  AReader.FetchLong(checks);
}

void ReadDependencies(TReader& AReader, TCatalog& ACatalog) {
  AReader.Each("select " + Name("rdb$dependent_name") + " dependent, rdb$dependent_type "
               "dependent_type, " + Name("rdb$depended_on_name") + " depended_on, "
               "rdb$depended_on_type depended_on_type, " + Name("rdb$field_name") +
                   " field_name from rdb$dependencies where rdb$dependent_name not starting with "
                   "'RDB$' and rdb$depended_on_name not starting with 'RDB$'",
               [&](const TFbStatement& row) {
                 ACatalog.Dependencies.push_back({Text(row, "dependent"), Int(row, "dependent_type"),
                                                  Text(row, "depended_on"), Int(row, "depended_on_type"),
                                                  Text(row, "field_name")});
               });
}

void ReadGrants(TReader& AReader, TCatalog& ACatalog) {
  // A grantor's rights to itself are the owner's, made with the object.
  AReader.Each("select " + Name("rdb$user") + " user_name, coalesce(rdb$user_type, 8) user_type, " +
                   Name("rdb$relation_name") + " object_name, coalesce(rdb$object_type, 0) object_type, " +
                   Name("rdb$privilege") + " privilege, coalesce(rdb$grant_option, 0) grant_option, " +
                   Name("rdb$field_name") + " field_name from rdb$user_privileges where "
                   "rdb$relation_name not starting with 'RDB$' and rdb$relation_name not starting with "
                   "'MON$' and rdb$relation_name not starting with 'SEC$' and rdb$user is distinct from "
                   "rdb$grantor order by rdb$relation_name, rdb$user, rdb$privilege",
               [&](const TFbStatement& row) {
                 ACatalog.Grants.push_back({Text(row, "user_name"), Int(row, "user_type"),
                                            Text(row, "object_name"), Int(row, "object_type"),
                                            Text(row, "privilege"), Int(row, "grant_option") != 0,
                                            Text(row, "field_name")});
               });
}

}  // namespace

TCatalog ReadCatalog(fb::TFbConnection& ADatabase) {
  TCatalog catalog;
  TReader reader(ADatabase);
  ReadCharacterSets(reader, catalog);
  ReadRelations(reader, catalog);
  ReadColumns(reader, catalog);
  ReadDomains(reader, catalog);
  ReadGenerators(reader, catalog);
  ReadProcedures(reader, catalog);
  ReadFunctions(reader, catalog);
  ReadPackages(reader, catalog);
  ReadExceptions(reader, catalog);
  ReadTriggers(reader, catalog);
  ReadIndicesAndConstraints(reader, catalog);
  ReadDependencies(reader, catalog);
  ReadGrants(reader, catalog);
  reader.Finish();
  catalog.Index();
  return catalog;
}
