#include "EUpdaterError.h"
#include "compare/TSchemaComparer.h"
#include "compare/TypeRendering.h"
#include "script/ScriptWriter.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

void TSchemaComparer::CompareProcedures() {
  Log("Comparando procedures...");
  for (const auto& procedure : FMaster.Procedures) {
    std::string source = Trim(procedure.Source);
    const TProcedure* target = FTarget.FindProcedure(procedure.Name);
    std::string targetSource = target ? Trim(target->Source) : std::string();
    if (procedure.Name.empty() || source.empty()) continue;
    if (!targetSource.empty() && targetSource == source) continue;
    std::string inputs, outputs;
    try {
      inputs = ParameterList(FMaster, procedure, 0);
      outputs = ParameterList(FMaster, procedure, 1);
    } catch (const EUpdaterError& error) {
      // The procedure is left out; the others go on.
      Fail(Format("procedure %s nao incluida: %s", procedure.Name.c_str(), error.what()));
      continue;
    }
    std::string head = (targetSource.empty() ? "CREATE PROCEDURE " : "CREATE OR ALTER PROCEDURE ") +
                       QuoteIdentifier(procedure.Name);
    if (!inputs.empty()) head += " (" + inputs + ")";
    if (!outputs.empty()) head += " RETURNS (" + outputs + ")";
    AddPsqlBlock(FScript, head + " AS " + source);
    Log((targetSource.empty() ? "Procedure ausente: " : "Procedure diferente: ") + procedure.Name);
  }
}
