#pragma once

// Internal to the comparison: what a procedure, function or trigger statement holds after its
// head, and the heads of procedures and functions.

#include <string>

#include "catalog/TCatalog.h"

// "AS <source>" of a PSQL routine, or "EXTERNAL NAME '<entry point>' ENGINE <engine>" of an
// external one (the source, when it has one, is then the engine's body text). Empty when there
// is neither: the catalog keeps no source for it.
std::string RoutineBody(const std::string& ASource, const TExternalBody& AExternal);

// What follows a procedure's name: its parameters, as the given catalog describes them.
std::string ProcedureHead(const TCatalog& ACatalog, const TProcedure& AProcedure,
                          const std::string& ACharSet);

// What follows a function's name: its arguments, its return type, DETERMINISTIC.
std::string FunctionHead(const TCatalog& ACatalog, const TFunction& AFunction,
                         const std::string& ACharSet);
