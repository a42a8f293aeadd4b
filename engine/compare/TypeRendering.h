#pragma once

#include <string>

#include "catalog/TCatalog.h"

// Column and parameter types as SQL text, from the catalog's numeric description of them.

// The type text of one set of type codes: "INTEGER", "NUMERIC(9,2)", "VARCHAR(40)", ...
// Raises EUpdaterError "Tipo de campo Firebird nao suportado: %d" for a code it does not
// render.
std::string FieldTypeToSQL(int AFieldType, int ASubType, int AScale, int ALength, int APrecision);

// A column's definition in a table creation or an added column: its name, its type, its own
// default, and " NOT NULL" when asked for and the column or its domain is not nullable.
// Raises EUpdaterError when the type cannot be rendered or the column's domain is unknown.
std::string ColumnDefinition(const TCatalog& ACatalog, const TColumn& AColumn, bool AWithNotNull);

// A procedure's input (kind 0) or output (kind 1) parameters: each its name and type, joined
// by ", "; empty when it has none.
std::string ParameterList(const TCatalog& ACatalog, const TProcedure& AProcedure, int AKind);
