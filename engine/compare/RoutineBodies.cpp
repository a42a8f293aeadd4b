/*
 * Builds the text that follows a routine's name when it is created: the parameter head of a
 * procedure or function, and the AS body of PSQL code or the EXTERNAL NAME clause of an external
 * routine. Procedures and functions share the parameter rendering from TypeRendering.
 */
#include "compare/RoutineBodies.h"

#include <cctype>

#include "compare/SqlText.h"
#include "compare/TypeRendering.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

std::string RoutineBody(const std::string& ASource, const TExternalBody& AExternal) {
  std::string source = Trim(ASource);
  if (AExternal.IsExternal()) {
    // The entry point is written as a stored-bytes literal, and any engine body text goes after AS
    // as a quoted literal.
    std::string body = "EXTERNAL NAME " + StoredBytesLiteral(AExternal.EntryPoint) + " ENGINE " +
                       QuoteIdentifier(AExternal.EngineName);
    return source.empty() ? body : body + " AS " + QuoteLiteral(source);
  }
  // Empty PSQL source gives an empty body, which callers read as "no source".
  if (source.empty()) return "";
  // A trigger's source holds its AS; a routine's does not.
  bool startsWithAs =
      SameText(Copy(source, 1, 2), "AS") &&
      (source.size() == 2 || !(std::isalnum(static_cast<unsigned char>(source[2])) ||
                               source[2] == '_' || source[2] == '$'));
  return startsWithAs ? source : "AS " + source;
}

std::string ProcedureHead(const TCatalog& ACatalog, const TProcedure& AProcedure,
                          const std::string& ACharSet) {
  std::string inputs = ParameterList(ACatalog, AProcedure, 0, ACharSet);
  std::string outputs = ParameterList(ACatalog, AProcedure, 1, ACharSet);
  std::string head;
  // Inputs go in parentheses and outputs after RETURNS; an empty list is left out, so a procedure
  // with neither has an empty head.
  if (!inputs.empty()) head += " (" + Close(inputs, ")");
  if (!outputs.empty()) head += " RETURNS (" + Close(outputs, ")");
  return head;
}

std::string FunctionHead(const TCatalog& ACatalog, const TFunction& AFunction,
                         const std::string& ACharSet) {
  std::vector<std::string> arguments;
  std::string returns;
  for (const auto& argument : AFunction.Arguments) {
    // The argument numbered ReturnArgument supplies only the return type and is not listed among
    // the arguments.
    if (argument.Number == AFunction.ReturnArgument) {
      returns = ParameterType(ACatalog, argument, ACharSet);
      continue;
    }
    arguments.push_back(ParameterDefinition(ACatalog, argument, ACharSet));
  }
  std::string head = arguments.empty() ? "" : " (" + Close(JoinItems(arguments), ")");
  head += " RETURNS " + returns;
  if (AFunction.Deterministic) head += " DETERMINISTIC";
  return head;
}
