/*
 * Queues each master stored function that the target lacks, or whose body or head differs, as a
 * routine item in FRoutines instead of emitting it. Each item provides the function and needs what
 * MasterNeeds and its parameters call for. A new non-external function also gets a stub returning
 * NULL and a later CREATE OR ALTER with the real body. A same-named target UDF is dropped and
 * replaced, unless something in the target depends on it.
 */
#include "EUpdaterError.h"
#include "compare/RoutineBodies.h"
#include "compare/TSchemaComparer.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

void TSchemaComparer::CompareFunctions() {
  using objectkind::kFunction;
  Log("Comparando funcoes...");
  for (const auto& function : FMaster.Functions) {
    const TFunction* target = FTarget.FindFunction(function.Name);
    std::string body = RoutineBody(function.Source, function.External);
    // Without the master's source nothing can be written: an existing function is kept with a
    // warning, a missing one is a failure.
    if (body.empty()) {
      if (target)
        Warn("funcao " + function.Name + " sem codigo-fonte no master; nao comparada");
      else
        Fail("funcao " + function.Name + " sem codigo-fonte no master; nao criada");
      continue;
    }
    std::string head;
    try {
      head = FunctionHead(FMaster, function, TargetCharSet());
      // An equal body and head, each rendered against its own catalog, mean nothing to do.
      if (target && RoutineBody(target->Source, target->External) == body &&
          FunctionHead(FTarget, *target, TargetCharSet()) == head)
        continue;
    } catch (const EUpdaterError& error) {
      // The function is left out; the others go on.
      Fail(Format("funcao %s nao incluida: %s", function.Name.c_str(), error.what()));
      continue;
    }
    const std::string name = QuoteIdentifier(function.Name) + head;
    TScriptItem item;
    item.Name = function.Name;
    item.Provides = {{kFunction, function.Name, ""}};
    item.Needs = MasterNeeds(15, function.Name);
    // Parameter needs are kept apart as StubNeeds and also added to Needs.
    item.StubNeeds = ParameterNeeds(function.Arguments);
    item.Needs.insert(item.Needs.end(), item.StubNeeds.begin(), item.StubNeeds.end());
    // A UDF of the same name in the target gives way to the master's function, unless
    // something of the target's calls it.
    if (const TUdf* udf = FTarget.FindUdf(function.Name)) {
      std::string dependents;
      if (TargetDependsOn(15, udf->Name, dependents)) {
        Warn(
            Format("funcao %s: no cliente e uma UDF (DECLARE EXTERNAL FUNCTION) e %s depende dela; "
                   "nao substituida",
                   function.Name.c_str(), dependents.c_str()));
        continue;
      }
      item.Statements = {{false, "DROP EXTERNAL FUNCTION " + QuoteIdentifier(udf->Name)},
                         {true, "CREATE FUNCTION " + name + " " + body}};
      FRoutines.push_back(std::move(item));
      Log("UDF do cliente substituida pela funcao do master: " + function.Name);
      continue;
    }
    item.Statements = {
        {true, (target ? "CREATE OR ALTER FUNCTION " : "CREATE FUNCTION ") + name + " " + body}};
    if (!target && !function.External.IsExternal()) {
      item.Stub = {{true, "CREATE FUNCTION " + name + " AS BEGIN RETURN NULL; END"}};
      item.AfterStub = {{true, "CREATE OR ALTER FUNCTION " + name + " " + body}};
    }
    FRoutines.push_back(std::move(item));
    Log((target ? "Funcao diferente: " : "Funcao ausente: ") + function.Name);
  }
  // A target function is reported only when the master has neither a function nor a UDF of that
  // name.
  for (const auto& function : FTarget.Functions)
    if (!FMaster.FindFunction(function.Name) && !FMaster.FindUdf(function.Name))
      OnlyInTarget("funcao", function.Name);
}
