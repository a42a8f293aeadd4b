#pragma once

#include <string>

#include "catalog/TCatalog.h"

// Definitions as SQL text, from the catalog's description of them, faithful to what the
// catalog holds: character lengths, character sets and collations where they differ from the
// defaults, computed and identity columns, arrays, domains, parameters TYPE OF a domain or a
// column. `ADefaultCharSet` is the default character set of the database the text is meant
// for: a character set equal to it goes unsaid, as a user would have written it.

// The type text of one set of type codes: "INTEGER", "NUMERIC(9,2)", "VARCHAR(40)", ... with
// the length as given. An exact number is NUMERIC or DECIMAL only with a NUMERIC or DECIMAL
// sub-type and decimal places; otherwise it is its integer type. Raises EUpdaterError "Tipo de
// campo Firebird nao suportado: %d" for a code it does not render.
std::string FieldTypeToSQL(int AFieldType, int ASubType, int AScale, int ALength, int APrecision);

// A whole data type: text types in characters with their character set, BLOB sub-types and
// segment sizes, array bounds. Unlike FieldTypeToSQL, an exact number is NUMERIC or DECIMAL
// whenever its sub-type says so (NUMERIC(9,0) too) and whenever it has decimal places (a
// computed column's result type carries them under sub-type 0).
std::string DataTypeText(const TCatalog& ACatalog, const TFieldType& AType,
                         const std::string& ADefaultCharSet);

// " COLLATE <name>" for a collation other than its character set's default; empty otherwise.
std::string CollationClause(const TCatalog& ACatalog, const TFieldType& AType, int ACollationId);

// The result type a computed column's statements state: its type, or empty when it sorts by a
// collation its operands give it. Firebird 3 refuses "<type> COLLATE ... COMPUTED BY" and gives
// a column of a stated type its character set's default collation; without a type it infers
// both from the expression, as it did for the master's column.
std::string ComputedColumnType(const TCatalog& ACatalog, const TDomain& ADomain,
                               const std::string& ADefaultCharSet);

// A column's definition in a table creation or an added column: its name, then its domain (a
// domain of the user's), or its type with COMPUTED BY or the identity clause; its own
// default; " NOT NULL" when asked for and the column or its domain is not nullable; its
// collation. Raises EUpdaterError when the type cannot be rendered or the domain is unknown.
std::string ColumnDefinition(const TCatalog& ACatalog, const TColumn& AColumn, bool AWithNotNull,
                             const std::string& ADefaultCharSet);

// A parameter's type: TYPE OF a domain or a column, a domain, or a data type; NOT NULL; its
// collation.
std::string ParameterType(const TCatalog& ACatalog, const TParameter& AParameter,
                          const std::string& ADefaultCharSet);

// A parameter's definition: its name, its type (TYPE OF a domain or a column, a domain, or a
// data type), NOT NULL, its collation and its default.
std::string ParameterDefinition(const TCatalog& ACatalog, const TParameter& AParameter,
                                const std::string& ADefaultCharSet);

// A procedure's input (kind 0) or output (kind 1) parameters, joined by ", "; empty when it
// has none.
std::string ParameterList(const TCatalog& ACatalog, const TProcedure& AProcedure, int AKind,
                          const std::string& ADefaultCharSet);

// A domain's definition after "CREATE DOMAIN <name> AS ": type, default, NOT NULL, CHECK and
// collation.
std::string DomainDefinition(const TCatalog& ACatalog, const TDomain& ADomain,
                             const std::string& ADefaultCharSet);
