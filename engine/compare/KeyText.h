#pragma once

// Internal to the comparison: keys (primary, unique, foreign) as SQL text, and when two are
// the same key.

#include <string>

#include "catalog/TCatalog.h"

// Firebird names an unnamed constraint INTEG_<n>, numbered per database (NOT NULL columns
// take such names too). Such a name says nothing about the target's constraint of the same
// name, so these keys are matched by their columns only and added without a name. A name
// such as INTEG_CUSTOM_UQ is the user's own.
bool IsGeneratedConstraintName(const std::string& AName);

// A constraint type (as the catalog names it) that is a primary or a unique key.
bool IsPrimaryOrUnique(const std::string& AType);

// "ALTER TABLE T ADD [CONSTRAINT n] PRIMARY KEY (cols) [USING [DESC] INDEX i]", UNIQUE alike,
// and FOREIGN KEY with its REFERENCES and rules. The index is named when the catalog's
// ACatalog gave it a name of its own (not the constraint's, not one the server made) or a
// descending order.
std::string AddKeyStatement(const TCatalog& ACatalog, const TConstraint& AKey);
std::string DropConstraintStatement(const TConstraint& AKey);

// The name a key's index takes when it is added by AddKeyStatement; empty when the server
// names it.
std::string KeyIndexName(const TCatalog& ACatalog, const TConstraint& AKey);

// Two keys (each of its own catalog) are the same key: table, type, columns, referenced
// table and columns, rules, and the name and order their index was given (KeyIndexName). The
// constraint's own name is not compared.
bool SameKey(const TCatalog& AMaster, const TConstraint& AMasterKey, const TCatalog& ATarget,
             const TConstraint& ATargetKey);
