/*
 * Reads the tables, views, their columns and the domains that type them through a fixed order of
 * queries on the system tables. Relations are read first and split into Tables and Views. The
 * column query looks up each row's relation through byRelation, and it adds each implicit or
 * system domain it meets once, guarded by domainSeen. A third query adds the user's domains and
 * the parameter and argument domains not yet seen. Array bounds, sources and descriptions come
 * last, through maps of pointers into the lists, so no list may grow once its map is built.
 */
#include "catalog/CatalogReaders.h"

namespace catalogread {

using fb::TFbStatement;

namespace {

// The columns of rdb$fields under the alias f that ReadDomain reads, and the system flag.
const std::string kTypeColumns =
    FieldTypeColumns("f") +
    ", f.rdb$collation_id field_collation_id, coalesce(f.rdb$segment_length, 0) segment_length, "
    "coalesce(f.rdb$null_flag, 0) field_null_flag, coalesce(f.rdb$system_flag, 0) "
    "field_system_flag";

// Builds a domain from a row that carries kTypeColumns: ReadFieldType gives the type, and the
// domain's own collation and segment length are then set on it. Only a null flag of exactly 1
// makes it NOT NULL, while any nonzero system flag marks it System.
TDomain ReadDomain(const TFbStatement& ARow, const std::string& AName) {
  TDomain domain;
  domain.Name = AName;
  domain.Type = ReadFieldType(ARow);
  domain.Type.CollationId = IntOrNone(ARow, "field_collation_id");
  domain.Type.SegmentLength = Int(ARow, "segment_length");
  domain.NotNull = Int(ARow, "field_null_flag") == 1;
  domain.System = Int(ARow, "field_system_flag") != 0;
  return domain;
}

}  // namespace

// Gives type columns under any alias with fixed result names, so ReadFieldType reads them alike:
// alias "a" yields "coalesce(a.rdb$field_type, 0) field_type, ...". Every column but the character
// set is coalesced to 0; charset_id is left as is so a NULL reaches IntOrNone.
std::string FieldTypeColumns(const std::string& AAlias) {
  const std::string a = AAlias + ".";
  return "coalesce(" + a + "rdb$field_type, 0) field_type, coalesce(" + a +
         "rdb$field_sub_type, 0) field_sub_type, coalesce(" + a +
         "rdb$field_scale, 0) field_scale, coalesce(" + a +
         "rdb$field_length, 0) field_length, coalesce(" + a +
         "rdb$character_length, 0) char_len, coalesce(" + a +
         "rdb$field_precision, 0) field_precision, " + a + "rdb$character_set_id charset_id";
}

// Reads back the result names FieldTypeColumns gives, whatever alias the query used; CollationId,
// SegmentLength and Dimensions are left for callers to set.
TFieldType ReadFieldType(const TFbStatement& ARow) {
  TFieldType type;
  type.Type = Int(ARow, "field_type");
  type.SubType = Int(ARow, "field_sub_type");
  type.Scale = Int(ARow, "field_scale");
  type.Length = Int(ARow, "field_length");
  type.CharLength = Int(ARow, "char_len");
  type.Precision = Int(ARow, "field_precision");
  type.CharSetId = IntOrNone(ARow, "charset_id");
  return type;
}

void ReadRelations(TReader& AReader, TCatalog& ACatalog) {
  const std::string relations = " from rdb$relations r where " + std::string(kUserRelation);
  AReader.Each(
      "select " + Name("rdb$relation_name") +
          " name, iif(rdb$view_blr is null, 0, 1) is_view, coalesce(rdb$relation_type, 0) "
          "relation_type, " +
          Name("rdb$external_file") + " external_file" + relations + " order by rdb$relation_name",
      [&](const TFbStatement& row) {
        TRelation relation;
        relation.Name = Text(row, "name");
        // is_view is 1 exactly when rdb$view_blr is set, and that alone decides whether the
        // relation goes to Views or Tables.
        relation.IsView = Int(row, "is_view") == 1;
        relation.RelationType = Int(row, "relation_type");
        relation.ExternalFile = Text(row, "external_file");
        (relation.IsView ? ACatalog.Views : ACatalog.Tables).push_back(std::move(relation));
      });

  // The columns with the type of the domain each is typed by, one row each: the many
  // implicit domains (RDB$n) come with their columns.
  std::map<std::string, TRelation*> byRelation;
  // Pointers into Tables and Views are taken only after the first query has finished; a later
  // push_back onto either list would leave them dangling.
  for (auto* list : {&ACatalog.Tables, &ACatalog.Views})
    for (auto& relation : *list) byRelation[relation.Name] = &relation;
  std::map<std::string, bool> domainSeen;
  AReader.Each(
      "select " + Name("rf.rdb$relation_name") + " relation_name, " + Name("rf.rdb$field_name") +
          " field_name, coalesce(rf.rdb$field_position, 0) field_position, " +
          Name("rf.rdb$field_source") +
          " field_source, coalesce(rf.rdb$null_flag, 0) null_flag, rf.rdb$collation_id "
          "collation_id, rf.rdb$identity_type identity_type, " +
          Name("rf.rdb$generator_name") +
          " generator_name, coalesce(g.rdb$initial_value, 0) identity_start, " +
          Name("rf.rdb$base_field") + " base_field, " + kTypeColumns +
          " from rdb$relation_fields rf join rdb$relations r on r.rdb$relation_name = "
          "rf.rdb$relation_name join rdb$fields f on f.rdb$field_name = rf.rdb$field_source left "
          "join rdb$generators g on g.rdb$generator_name = rf.rdb$generator_name where " +
          kUserRelation + " order by rf.rdb$relation_name, rf.rdb$field_position",
      [&](const TFbStatement& row) {
        auto relation = byRelation.find(Text(row, "relation_name"));
        // Columns of a relation the first query did not keep are dropped.
        if (relation == byRelation.end()) return;
        TColumn column;
        column.Name = Text(row, "field_name");
        column.Position = Int(row, "field_position");
        column.Domain = Text(row, "field_source");
        column.NotNull = Int(row, "null_flag") == 1;
        column.CollationId = IntOrNone(row, "collation_id");
        // A column is an identity one when identity_type is not NULL, whatever its value; its
        // start comes from the left-joined generator, 0 when there is none.
        column.Identity = !row.FieldByName("identity_type").IsNull();
        column.IdentityGenerator = Text(row, "generator_name");
        column.IdentityStart = row.FieldByName("identity_start").AsInteger();
        column.BaseField = Text(row, "base_field");
        // A user's domain comes whole below; an implicit or a system one types this
        // column.
        bool usersDomain =
            column.Domain.rfind("RDB$", 0) != 0 && Int(row, "field_system_flag") == 0;
        // An implicit domain such as RDB$123, or a system one, is built from this same row since
        // it carries kTypeColumns; domainSeen keeps a system domain shared by many columns to one
        // entry. A user's domain is left unmarked so the next query adds it.
        if (!usersDomain && !domainSeen[column.Domain]) {
          domainSeen[column.Domain] = true;
          ACatalog.Domains.push_back(ReadDomain(row, column.Domain));
        }
        relation->second->Columns.push_back(std::move(column));
      });

  // The user's domains, and the implicit ones of parameters and arguments.
  AReader.Each(
      "select " + Name("f.rdb$field_name") + " name, " + kTypeColumns +
          " from rdb$fields f where (coalesce(f.rdb$system_flag, 0) = 0 and f.rdb$field_name not "
          "starting with 'RDB$') or exists (select 1 from rdb$procedure_parameters pp where "
          "pp.rdb$field_source = f.rdb$field_name and coalesce(pp.rdb$system_flag, 0) = 0) or "
          "exists (select 1 from rdb$function_arguments fa where fa.rdb$field_source = "
          "f.rdb$field_name and coalesce(fa.rdb$system_flag, 0) = 0) order by f.rdb$field_name",
      [&](const TFbStatement& row) {
        std::string name = Text(row, "name");
        // operator[] inserts false for a new name, so each domain is added once, skipping those
        // the column query already added.
        if (!domainSeen[name]) ACatalog.Domains.push_back(ReadDomain(row, name));
        domainSeen[name] = true;
      });
  // Built only after the last push onto Domains, so its pointers stay valid; bounds arrive in
  // rdb$dimension order per name, and rows of domains not read are dropped.
  std::map<std::string, TDomain*> domainsByName;
  for (auto& domain : ACatalog.Domains) domainsByName[domain.Name] = &domain;
  AReader.Each("select " + Name("rdb$field_name") +
                   " name, rdb$lower_bound lower_bound, rdb$upper_bound upper_bound from "
                   "rdb$field_dimensions order by rdb$field_name, rdb$dimension",
               [&](const TFbStatement& row) {
                 auto domain = domainsByName.find(Text(row, "name"));
                 if (domain != domainsByName.end())
                   domain->second->Type.Dimensions.emplace_back(Int(row, "lower_bound"),
                                                                Int(row, "upper_bound"));
               });

  // The sources, of the few that have any.
  std::map<std::string, TRelation*> relationsByKey;
  // A relation's key is its name alone, matching the single key column passed to ReadSources with
  // the first query's from-where.
  for (auto& [name, relation] : byRelation) relationsByKey[Key({name})] = relation;
  AReader.ReadSources<TRelation>(relationsByKey, Name("r.rdb$relation_name"), 1, relations,
                                 {{"r.rdb$view_source", kLongSource, &TRelation::ViewSource},
                                  {"r.rdb$description", kShortSource, &TRelation::Description}});
  std::map<std::string, TColumn*> columnsByKey;
  // Columns are keyed by relation and column name, matching the two key columns passed below in
  // the same order.
  for (auto& [name, relation] : byRelation)
    for (auto& column : relation->Columns) columnsByKey[Key({name, column.Name})] = &column;
  AReader.ReadSources<TColumn>(columnsByKey,
                               Name("rf.rdb$relation_name") + ", " + Name("rf.rdb$field_name"), 2,
                               " from rdb$relation_fields rf join rdb$relations r on "
                               "r.rdb$relation_name = rf.rdb$relation_name where " +
                                   std::string(kUserRelation),
                               {{"rf.rdb$default_source", kShortSource, &TColumn::DefaultSource},
                                {"rf.rdb$description", kShortSource, &TColumn::Description}});
  std::map<std::string, TDomain*> domainsByKey;
  for (auto& [name, domain] : domainsByName) domainsByKey[Key({name})] = domain;
  // This from-where keeps only rows without the system flag, so system domains get no sources from
  // it.
  AReader.ReadSources<TDomain>(domainsByKey, Name("f.rdb$field_name"), 1,
                               " from rdb$fields f where coalesce(f.rdb$system_flag, 0) = 0",
                               {{"f.rdb$default_source", kShortSource, &TDomain::DefaultSource},
                                {"f.rdb$validation_source", kShortSource, &TDomain::CheckSource},
                                {"f.rdb$computed_source", kShortSource, &TDomain::ComputedSource},
                                {"f.rdb$description", kShortSource, &TDomain::Description}});
}

}  // namespace catalogread
