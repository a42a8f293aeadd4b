/*
 * Fills the catalog's database-wide settings, its character sets and collations, then its roles.
 * Each kind is read by one narrow query into the catalog's vectors, then ReadSources fills the
 * text columns of the user objects by name key.
 */
#include "catalog/CatalogReaders.h"

namespace catalogread {

using fb::TFbStatement;

void ReadDatabase(TReader& AReader, TCatalog& ACatalog) {
  // rdb$database holds a single row; an unset default character set reads empty and is stored as
  // NONE just below.
  AReader.Each("select " + Name("rdb$character_set_name") +
                   " cs, coalesce(rdb$linger, 0) linger from rdb$database",
               [&](const TFbStatement& row) {
                 ACatalog.DefaultCharSet = Text(row, "cs");
                 ACatalog.Linger = Int(row, "linger");
               });
  if (ACatalog.DefaultCharSet.empty()) ACatalog.DefaultCharSet = "NONE";
  AReader.Each(
      "select rdb$character_set_id id, " + Name("rdb$character_set_name") +
          " name, coalesce(rdb$bytes_per_character, 1) bytes, " + Name("rdb$default_collate_name") +
          " default_collation from rdb$character_sets",
      [&](const TFbStatement& row) {
        // A character set with no bytes-per-character value counts as one byte wide.
        ACatalog.CharacterSets.push_back(
            {Int(row, "id"), Text(row, "name"), Int(row, "bytes"), Text(row, "default_collation")});
      });
  const std::string collations = " from rdb$collations c";
  // System collations are read too; only the user ones get sources below.
  AReader.Each(
      "select rdb$character_set_id cs, rdb$collation_id id, " + Name("rdb$collation_name") +
          " name, coalesce(rdb$system_flag, 0) system_flag, coalesce(rdb$collation_attributes, 0) "
          "attributes, " +
          Name("rdb$base_collation_name") + " base" + collations + " order by rdb$collation_name",
      [&](const TFbStatement& row) {
        TCollation collation;
        collation.CharSetId = Int(row, "cs");
        collation.Id = Int(row, "id");
        collation.Name = Text(row, "name");
        collation.System = Int(row, "system_flag") != 0;
        collation.Attributes = Int(row, "attributes");
        collation.BaseCollation = Text(row, "base");
        ACatalog.Collations.push_back(std::move(collation));
      });
  // Pointers into the vector are taken only after every push_back, since growing the vector would
  // move its elements.
  std::map<std::string, TCollation*> userCollations;
  for (auto& collation : ACatalog.Collations)
    if (!collation.System) userCollations[Key({collation.Name})] = &collation;
  // The where clause repeats the user filter, so the source query selects the same rows the map
  // holds.
  AReader.ReadSources<TCollation>(
      userCollations, Name("c.rdb$collation_name"), 1,
      collations + " where coalesce(c.rdb$system_flag, 0) = 0",
      {{"c.rdb$specific_attributes", kShortSource, &TCollation::SpecificAttributes},
       {"c.rdb$description", kShortSource, &TCollation::Description}});
}

void ReadRoles(TReader& AReader, TCatalog& ACatalog) {
  const std::string roles = " from rdb$roles r where coalesce(r.rdb$system_flag, 0) = 0";
  AReader.Each("select " + Name("r.rdb$role_name") + " name" + roles + " order by r.rdb$role_name",
               [&](const TFbStatement& row) {
                 // The description stays empty until ReadSources fills it below.
                 ACatalog.Roles.push_back({Text(row, "name"), ""});
               });
  std::map<std::string, TRole*> byKey;
  // Built after all roles are in, for the same reason as the collation pointers.
  for (auto& role : ACatalog.Roles) byKey[Key({role.Name})] = &role;
  AReader.ReadSources<TRole>(byKey, Name("r.rdb$role_name"), 1, roles,
                             {{"r.rdb$description", kShortSource, &TRole::Description}});
}

}  // namespace catalogread
