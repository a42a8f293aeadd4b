#include <algorithm>

#include "EUpdaterError.h"
#include "compare/RoutineBodies.h"
#include "compare/TSchemaComparer.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

void TSchemaComparer::CompareProcedures() {
  using objectkind::kProcedure;
  Log("Comparando procedures...");
  for (const auto& procedure : FMaster.Procedures) {
    if (procedure.Name.empty()) continue;
    const TProcedure* target = FTarget.FindProcedure(procedure.Name);
    if (!target && FTarget.FindRelation(procedure.Name)) {
      Fail(Format("procedure %s: no cliente %s e uma tabela ou view; nao criada",
                  procedure.Name.c_str(), procedure.Name.c_str()));
      continue;
    }
    std::string body = RoutineBody(procedure.Source, procedure.External);
    if (body.empty()) {
      // Without its source the procedure can be neither made nor compared.
      if (target)
        Warn("procedure " + procedure.Name + " sem codigo-fonte no master; nao comparada");
      else
        Fail("procedure " + procedure.Name + " sem codigo-fonte no master; nao criada");
      continue;
    }
    std::string head;
    try {
      head = ProcedureHead(FMaster, procedure, TargetCharSet());
      // The same body under other parameters is another procedure.
      if (target && RoutineBody(target->Source, target->External) == body &&
          ProcedureHead(FTarget, *target, TargetCharSet()) == head)
        continue;
    } catch (const EUpdaterError& error) {
      // The procedure is left out; the others go on.
      Fail(Format("procedure %s nao incluida: %s", procedure.Name.c_str(), error.what()));
      continue;
    }
    const std::string name = QuoteIdentifier(procedure.Name) + head;
    bool missing = !target;
    TScriptItem item;
    item.Name = procedure.Name;
    item.Statements = {
        {true, (missing ? "CREATE PROCEDURE " : "CREATE OR ALTER PROCEDURE ") + name + " " + body}};
    item.Provides = {{kProcedure, procedure.Name, ""}};
    item.Needs = MasterNeeds(5, procedure.Name);
    item.StubNeeds = ParameterNeeds(procedure.Parameters);
    item.Needs.insert(item.Needs.end(), item.StubNeeds.begin(), item.StubNeeds.end());
    // A new one can be declared with an empty body first, where callers form a cycle. One
    // with outputs may be selected from: its stub must be selectable too.
    if (missing && !procedure.External.IsExternal()) {
      bool outputs = std::any_of(procedure.Parameters.begin(), procedure.Parameters.end(),
                                 [](const TParameter& AParameter) { return AParameter.Kind == 1; });
      item.Stub = {{true, "CREATE PROCEDURE " + name +
                              (outputs ? " AS BEGIN SUSPEND; END" : " AS BEGIN EXIT; END")}};
      item.AfterStub = {{true, "CREATE OR ALTER PROCEDURE " + name + " " + body}};
    }
    FRoutines.push_back(std::move(item));
    Log((missing ? "Procedure ausente: " : "Procedure diferente: ") + procedure.Name);
  }
  for (const auto& procedure : FTarget.Procedures)
    if (!FMaster.FindProcedure(procedure.Name)) OnlyInTarget("procedure", procedure.Name);
}

void TSchemaComparer::WriteRoutines() {
  for (auto& item : FRoutines) Emit(std::move(item));
  FRoutines.clear();
}
