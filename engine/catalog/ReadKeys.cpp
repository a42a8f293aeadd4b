/*
 * Reads the indices of user relations with their segments, then their primary, unique, foreign key
 * and check constraints, then the dependencies and grants. Indices must be read first: a
 * constraint's columns and a foreign key's referenced columns are copied from the segments of the
 * indices found by name. A check's trigger and text come from rdb$check_constraints joined to
 * rdb$triggers, by ReadSources over the check constraints alone.
 */
#include "catalog/CatalogReaders.h"

namespace catalogread {

using fb::TFbStatement;

void ReadIndicesAndConstraints(TReader& AReader, TCatalog& ACatalog) {
  auto& indices = ACatalog.Indices;
  const std::string where =
      " from rdb$indices i join rdb$relations r on r.rdb$relation_name = i.rdb$relation_name "
      "where " +
      std::string(kUserRelation);
  // The subquery gives the constraint an index backs; it reads empty when the index backs none.
  AReader.Each(
      "select " + Name("i.rdb$index_name") + " name, " + Name("i.rdb$relation_name") +
          " relation_name, coalesce(i.rdb$unique_flag, 0) unique_flag, coalesce(i.rdb$index_type, "
          "0) index_type, coalesce(i.rdb$index_inactive, 0) inactive, (select " +
          Name("rc.rdb$constraint_name") +
          " from rdb$relation_constraints rc where rc.rdb$index_name = i.rdb$index_name) "
          "constraint_name" +
          where + " order by i.rdb$index_name",
      [&](const TFbStatement& row) {
        TIndex index;
        index.Name = Text(row, "name");
        index.Relation = Text(row, "relation_name");
        // Each flag is true only when exactly 1; a NULL was turned into 0 above.
        index.Unique = Int(row, "unique_flag") == 1;
        index.Descending = Int(row, "index_type") == 1;
        index.Inactive = Int(row, "inactive") == 1;
        index.Constraint = Text(row, "constraint_name");
        indices.push_back(std::move(index));
      });
  // byName is keyed by the plain name, for the segment and constraint lookups; byKey uses the Key
  // form ReadSources expects. Both are built after every push_back.
  std::map<std::string, TIndex*> byName, byKey;
  for (auto& index : indices) {
    byName[index.Name] = &index;
    byKey[Key({index.Name})] = &index;
  }
  AReader.ReadSources<TIndex>(byKey, Name("i.rdb$index_name"), 1, where,
                              {{"i.rdb$expression_source", kShortSource, &TIndex::ExpressionSource},
                               {"i.rdb$description", kShortSource, &TIndex::Description}});
  // Ordering by field position leaves each Segments in key order; segments of indices not in
  // byName are dropped.
  AReader.Each("select " + Name("s.rdb$index_name") + " index_name, " + Name("s.rdb$field_name") +
                   " field_name from rdb$index_segments s join rdb$indices i on i.rdb$index_name = "
                   "s.rdb$index_name join rdb$relations r on r.rdb$relation_name = "
                   "i.rdb$relation_name where " +
                   kUserRelation + " order by s.rdb$index_name, s.rdb$field_position",
               [&](const TFbStatement& row) {
                 auto found = byName.find(Text(row, "index_name"));
                 if (found != byName.end())
                   found->second->Segments.push_back(Text(row, "field_name"));
               });

  // Keys and checks; a foreign key's referenced key comes from the unique constraint it names.
  auto& constraints = ACatalog.Constraints;
  // The left joins leave the rules and referenced relation empty for anything but a foreign key;
  // urc is the constraint the foreign key names as its unique key, whose index gives the
  // referenced columns.
  const std::string from =
      " from rdb$relation_constraints rc join rdb$relations r on r.rdb$relation_name = "
      "rc.rdb$relation_name left join rdb$ref_constraints refc on refc.rdb$constraint_name = "
      "rc.rdb$constraint_name left join rdb$relation_constraints urc on urc.rdb$constraint_name = "
      "refc.rdb$const_name_uq where " +
      std::string(kUserRelation) +
      " and rc.rdb$constraint_type in ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY', 'CHECK')";
  AReader.Each(
      "select " + Name("rc.rdb$constraint_name") + " name, " + Name("rc.rdb$relation_name") +
          " relation_name, " + Name("rc.rdb$constraint_type") + " constraint_type, " +
          Name("rc.rdb$index_name") + " index_name, " + Name("refc.rdb$update_rule") +
          " update_rule, " + Name("refc.rdb$delete_rule") + " delete_rule, " +
          Name("urc.rdb$relation_name") + " ref_relation_name, " + Name("urc.rdb$index_name") +
          " ref_index_name" + from + " order by rc.rdb$constraint_name",
      [&](const TFbStatement& row) {
        TConstraint constraint;
        constraint.Name = Text(row, "name");
        constraint.Relation = Text(row, "relation_name");
        constraint.Type = Text(row, "constraint_type");
        constraint.Index = Text(row, "index_name");
        constraint.UpdateRule = Text(row, "update_rule");
        constraint.DeleteRule = Text(row, "delete_rule");
        constraint.ReferencedRelation = Text(row, "ref_relation_name");
        // A check has no index, so its Columns stay empty.
        if (auto found = byName.find(constraint.Index); found != byName.end())
          constraint.Columns = found->second->Segments;
        if (auto found = byName.find(Text(row, "ref_index_name")); found != byName.end())
          constraint.ReferencedColumns = found->second->Segments;
        constraints.push_back(std::move(constraint));
      });
  // A check's text is its triggers' (the two of them hold the same); their dependencies are
  // listed under the first.
  std::map<std::string, TConstraint*> checks;
  // Only checks get a trigger and a source.
  for (auto& constraint : constraints)
    if (constraint.Type == "CHECK") checks[Key({constraint.Name})] = &constraint;
  const std::string checkTriggers =
      " from rdb$check_constraints cc join rdb$triggers t on t.rdb$trigger_name = "
      "cc.rdb$trigger_name where t.rdb$trigger_type = 1";
  // min over the trigger names picks one trigger per constraint, the first by name, since group by
  // 1 leaves one row each.
  AReader.Each("select " + Name("cc.rdb$constraint_name") + " name, min(" +
                   Name("cc.rdb$trigger_name") + ") trigger_name" + checkTriggers + " group by 1",
               [&](const TFbStatement& row) {
                 auto check = checks.find(Key({Text(row, "name")}));
                 if (check != checks.end()) check->second->CheckTrigger = Text(row, "trigger_name");
               });
  // Every trigger row the filter keeps carries its check's key, so the source is set once per such
  // row.
  AReader.ReadSources<TConstraint>(
      checks, Name("cc.rdb$constraint_name"), 1, checkTriggers,
      {{"t.rdb$trigger_source", kShortSource, &TConstraint::CheckSource}});
}

// System objects are left out on both sides, except dependents of kind 3; rows come in the
// server's order.
void ReadDependencies(TReader& AReader, TCatalog& ACatalog) {
  // Computed columns are listed under their implicit domains (RDB$n, kind 3).
  AReader.Each(
      "select " + Name("rdb$dependent_name") + " dependent, rdb$dependent_type dependent_type, " +
          Name("rdb$depended_on_name") + " depended_on, rdb$depended_on_type depended_on_type, " +
          Name("rdb$field_name") + " field_name, " + Name("rdb$package_name") +
          " package_name from rdb$dependencies where (rdb$dependent_name not starting with 'RDB$' "
          "or rdb$dependent_type = 3) and rdb$depended_on_name not starting with 'RDB$'",
      [&](const TFbStatement& row) {
        ACatalog.Dependencies.push_back({Text(row, "dependent"), Int(row, "dependent_type"),
                                         Text(row, "depended_on"), Int(row, "depended_on_type"),
                                         Text(row, "field_name"), Text(row, "package_name")});
      });
}

// A missing user type reads as 8 and a missing object type as 0; RDB$ objects are kept only for
// object type 13, and MON$ and SEC$ ones never. Rows are sorted by object, user and privilege.
void ReadGrants(TReader& AReader, TCatalog& ACatalog) {
  // A grantor's rights to itself are the owner's, made with the object.
  AReader.Each(
      "select " + Name("rdb$user") + " user_name, coalesce(rdb$user_type, 8) user_type, " +
          Name("rdb$relation_name") + " object_name, coalesce(rdb$object_type, 0) object_type, " +
          Name("rdb$privilege") + " privilege, coalesce(rdb$grant_option, 0) grant_option, " +
          Name("rdb$field_name") +
          " field_name from rdb$user_privileges where (rdb$relation_name not starting with 'RDB$' "
          "or rdb$object_type = 13) and rdb$relation_name not starting with 'MON$' and "
          "rdb$relation_name not starting with 'SEC$' and rdb$user is distinct from rdb$grantor "
          "and rdb$grantor is not null order by rdb$relation_name, rdb$user, rdb$privilege",
      [&](const TFbStatement& row) {
        ACatalog.Grants.push_back({Text(row, "user_name"), Int(row, "user_type"),
                                   Text(row, "object_name"), Int(row, "object_type"),
                                   Text(row, "privilege"), Int(row, "grant_option"),
                                   Text(row, "field_name")});
      });
}

}  // namespace catalogread
