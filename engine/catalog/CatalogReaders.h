#pragma once

// Internal to the catalog reader: the readers of each kind of object, in the order
// ReadCatalog runs them.

#include "catalog/CatalogQueries.h"
#include "catalog/TCatalog.h"

namespace catalogread {

// The user relations' filter, over the alias r of rdb$relations.
inline constexpr const char* kUserRelation = "coalesce(r.rdb$system_flag, 0) = 0";

// The type a row gives under the aliases field_type, field_sub_type, field_scale,
// field_length, char_len, field_precision and charset_id; no collation or segment length.
TFieldType ReadFieldType(const fb::TFbStatement& ARow);
// The select list ReadFieldType reads, from the type columns (rdb$field_type and the others,
// as rdb$fields and rdb$function_arguments both name them) under the alias AAlias.
std::string FieldTypeColumns(const std::string& AAlias);

// The database's own settings, its character sets and collations.
void ReadDatabase(TReader& AReader, TCatalog& ACatalog);
void ReadRoles(TReader& AReader, TCatalog& ACatalog);
// Tables and views, their columns, and the domains (the user's and the implicit ones).
void ReadRelations(TReader& AReader, TCatalog& ACatalog);
void ReadGenerators(TReader& AReader, TCatalog& ACatalog);
void ReadExceptions(TReader& AReader, TCatalog& ACatalog);
void ReadProcedures(TReader& AReader, TCatalog& ACatalog);
void ReadFunctions(TReader& AReader, TCatalog& ACatalog);
void ReadUdfs(TReader& AReader, TCatalog& ACatalog);
// Packages and the routines each declares.
void ReadPackages(TReader& AReader, TCatalog& ACatalog);
void ReadTriggers(TReader& AReader, TCatalog& ACatalog);
// Indices with their segments, then the constraints that use them.
void ReadIndicesAndConstraints(TReader& AReader, TCatalog& ACatalog);
void ReadDependencies(TReader& AReader, TCatalog& ACatalog);
void ReadGrants(TReader& AReader, TCatalog& ACatalog);

}  // namespace catalogread
