#include "EUpdaterError.h"
#include "compare/TSchemaComparer.h"
#include "compare/TypeRendering.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

namespace {

// What follows the function's name: its arguments, its return type, DETERMINISTIC.
std::string FunctionHead(const TCatalog& ACatalog, const TFunction& AFunction, const std::string& ACharSet) {
  std::string arguments, returns;
  for (const auto& argument : AFunction.Arguments) {
    if (argument.Number == AFunction.ReturnArgument) {
      returns = ParameterType(ACatalog, argument, ACharSet);
      continue;
    }
    if (!arguments.empty()) arguments += ", ";
    arguments += ParameterDefinition(ACatalog, argument, ACharSet);
  }
  std::string head = arguments.empty() ? "" : " (" + arguments + ")";
  head += " RETURNS " + returns;
  if (AFunction.Deterministic) head += " DETERMINISTIC";
  return head;
}

}  // namespace

void TSchemaComparer::CompareFunctions() {
  Log("Comparando funcoes...");
  for (const auto& function : FMaster.Functions) {
    std::string source = Trim(function.Source);
    const TFunction* target = FTarget.FindFunction(function.Name);
    if (source.empty()) continue;
    std::string head;
    try {
      head = FunctionHead(FMaster, function, TargetCharSet());
      if (target && Trim(target->Source) == source && FunctionHead(FTarget, *target, TargetCharSet()) == head)
        continue;
    } catch (const EUpdaterError& error) {
      // The function is left out; the others go on.
      Fail(Format("funcao %s nao incluida: %s", function.Name.c_str(), error.what()));
      continue;
    }
    const std::string name = QuoteIdentifier(function.Name) + head;
    FRoutines.push_back({15, function.Name, !target,
                         (target ? "CREATE OR ALTER FUNCTION " : "CREATE FUNCTION ") + name + " AS " + source,
                         "CREATE FUNCTION " + name + " AS BEGIN RETURN NULL; END",
                         "CREATE OR ALTER FUNCTION " + name + " AS " + source});
    Log((target ? "Funcao diferente: " : "Funcao ausente: ") + function.Name);
  }
  for (const auto& function : FTarget.Functions)
    if (!FMaster.FindFunction(function.Name)) OnlyInTarget("funcao", function.Name);
}
