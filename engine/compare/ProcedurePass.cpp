#include "EUpdaterError.h"
#include "compare/TSchemaComparer.h"
#include "compare/TypeRendering.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

namespace {

// What follows the procedure's name: its parameters, as the given catalog describes them.
std::string ProcedureHead(const TCatalog& ACatalog, const TProcedure& AProcedure, const std::string& ACharSet) {
  std::string inputs = ParameterList(ACatalog, AProcedure, 0, ACharSet);
  std::string outputs = ParameterList(ACatalog, AProcedure, 1, ACharSet);
  std::string head;
  if (!inputs.empty()) head += " (" + inputs + ")";
  if (!outputs.empty()) head += " RETURNS (" + outputs + ")";
  return head;
}

}  // namespace

void TSchemaComparer::CompareProcedures() {
  Log("Comparando procedures...");
  for (const auto& procedure : FMaster.Procedures) {
    std::string source = Trim(procedure.Source);
    const TProcedure* target = FTarget.FindProcedure(procedure.Name);
    std::string targetSource = target ? Trim(target->Source) : std::string();
    if (procedure.Name.empty() || source.empty()) continue;
    std::string head;
    try {
      head = ProcedureHead(FMaster, procedure, TargetCharSet());
      // The same body under other parameters is another procedure.
      if (!targetSource.empty() && targetSource == source &&
          ProcedureHead(FTarget, *target, TargetCharSet()) == head)
        continue;
    } catch (const EUpdaterError& error) {
      // The procedure is left out; the others go on.
      Fail(Format("procedure %s nao incluida: %s", procedure.Name.c_str(), error.what()));
      continue;
    }
    const std::string name = QuoteIdentifier(procedure.Name) + head;
    bool missing = targetSource.empty();
    FRoutines.push_back({5, procedure.Name, !target,
                         (missing ? "CREATE PROCEDURE " : "CREATE OR ALTER PROCEDURE ") + name + " AS " + source,
                         "CREATE PROCEDURE " + name + " AS BEGIN EXIT; END",
                         "CREATE OR ALTER PROCEDURE " + name + " AS " + source});
    Log((missing ? "Procedure ausente: " : "Procedure diferente: ") + procedure.Name);
  }
  for (const auto& procedure : FTarget.Procedures)
    if (!FMaster.FindProcedure(procedure.Name)) OnlyInTarget("procedure", procedure.Name);
}
