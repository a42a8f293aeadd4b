/*
 * Writes COMMENT ON statements so that each master object's description reaches the target,
 * covering relations and columns, routines and their parameters, packaged routines and plain
 * indices, among other kinds. One lambda decides for every object: it writes nothing when the
 * master's text is empty or equal to the target's. Otherwise it emits one item whose need keys
 * make the comment wait for the object it names. Two helpers look up a parameter's or a packaged
 * routine's counterpart in the target and return null when there is none, so the comment gets
 * written.
 */
#include "compare/TSchemaComparer.h"
#include "script/SqlNames.h"

namespace {

// Returns the description of the parameter named AName, or null when the list is null or has no
// such name.
const std::string* DescriptionOf(const std::vector<TParameter>* AParameters,
                                 const std::string& AName) {
  if (AParameters)
    for (const auto& parameter : *AParameters)
      if (parameter.Name == AName) return &parameter.Description;
  return nullptr;
}

// Matches on kind as well as name, so a packaged procedure and a packaged function of the same
// name stay apart.
const TPackagedRoutine* FindRoutine(const TPackage* APackage, const TPackagedRoutine& ARoutine) {
  if (APackage)
    for (const auto& routine : APackage->Routines)
      if (routine.Kind == ARoutine.Kind && routine.Name == ARoutine.Name) return &routine;
  return nullptr;
}

}  // namespace

// Comments go last, as blocks of the isql batch, each after the object it names. Only a
// master's comment is written; a comment the customer wrote on an object the master leaves
// without one stays.
void TSchemaComparer::CompareComments() {
  using namespace objectkind;
  Log("Comparando comentarios...");
  auto comment = [&](const std::string& AKind, const std::string& AName, const std::string& AMaster,
                     const std::string* ATarget, const std::string& ALogName,
                     std::vector<TObjectKey> ANeeds) {
    // A null ATarget, meaning the object is missing in the target, always gets the comment.
    // Example: master 'Customer id' and target '' give COMMENT ON ... IS 'Customer id'.
    if (AMaster.empty() || (ATarget && *ATarget == AMaster)) return;
    TScriptItem item;
    item.Name = ALogName;
    item.Statements = {
        {true, "COMMENT ON " + AKind + " " + AName + " IS " + QuoteLiteral(AMaster)}};
    item.Needs = std::move(ANeeds);
    Emit(std::move(item));
    Log("Comentario diferente: " + ALogName);
  };
  for (const auto& domain : FMaster.Domains) {
    // Implicit and system domains are skipped.
    if (domain.IsImplicit() || domain.System) continue;
    const TDomain* target = FTarget.FindDomain(domain.Name);
    comment("DOMAIN", QuoteIdentifier(domain.Name), domain.Description,
            target ? &target->Description : nullptr, domain.Name, {{kDomain, domain.Name, ""}});
  }
  for (const auto* list : {&FMaster.Tables, &FMaster.Views}) {
    for (const auto& relation : *list) {
      // Relations with system names are skipped.
      if (IsSystemName(relation.Name)) continue;
      const TRelation* target = FTarget.FindRelation(relation.Name);
      comment(relation.IsView ? "VIEW" : "TABLE", QuoteIdentifier(relation.Name),
              relation.Description, target ? &target->Description : nullptr, relation.Name,
              {{kRelation, relation.Name, ""}});
      for (const auto& column : relation.Columns) {
        // A column missing in the target, or whose whole relation is missing, gets its comment.
        const TColumn* targetColumn = target ? target->FindColumn(column.Name) : nullptr;
        comment("COLUMN", QuoteIdentifier(relation.Name) + "." + QuoteIdentifier(column.Name),
                column.Description, targetColumn ? &targetColumn->Description : nullptr,
                relation.Name + "." + column.Name, {{kRelation, relation.Name, column.Name}});
      }
    }
  }
  // The kinds whose objects are found by name, each with its own word.
  auto each = [&](const char* AKind, int AObjectKind, const auto& AList, auto AFind) {
    // AFind is a pointer to a TCatalog lookup member called on FTarget, so one loop serves every
    // kind that is found by name.
    for (const auto& object : AList) {
      const auto* target = (FTarget.*AFind)(object.Name);
      comment(AKind, QuoteIdentifier(object.Name), object.Description,
              target ? &target->Description : nullptr, object.Name,
              {{AObjectKind, object.Name, ""}});
    }
  };
  each("GENERATOR", kGenerator, FMaster.Generators, &TCatalog::FindGenerator);
  each("EXCEPTION", kException, FMaster.Exceptions, &TCatalog::FindException);
  // UDFs use the FUNCTION word, the same as the stored functions below, but each list is looked up
  // with its own finder.
  each("FUNCTION", kFunction, FMaster.Udfs, &TCatalog::FindUdf);
  // The package's own comment waits only for its header.
  each("PACKAGE", kPackageHeader, FMaster.Packages, &TCatalog::FindPackage);
  each("TRIGGER", kTrigger, FMaster.Triggers, &TCatalog::FindTrigger);
  each("ROLE", kRole, FMaster.Roles, &TCatalog::FindRole);
  for (const auto& collation : FMaster.Collations) {
    // System collations are skipped.
    if (collation.System) continue;
    const TCollation* target = FTarget.FindCollation(collation.Name);
    comment("COLLATION", QuoteIdentifier(collation.Name), collation.Description,
            target ? &target->Description : nullptr, collation.Name,
            {{kCollation, collation.Name, ""}});
  }
  for (const auto& procedure : FMaster.Procedures) {
    const TProcedure* target = FTarget.FindProcedure(procedure.Name);
    const TObjectKey self{kProcedure, procedure.Name, ""};
    comment("PROCEDURE", QuoteIdentifier(procedure.Name), procedure.Description,
            target ? &target->Description : nullptr, procedure.Name, {self});
    // Each parameter's comment waits for its procedure. A parameter that the target's procedure
    // lacks, or any parameter when the target has no such procedure, gets its comment.
    for (const auto& parameter : procedure.Parameters)
      comment("PARAMETER", QuoteIdentifier(procedure.Name) + "." + QuoteIdentifier(parameter.Name),
              parameter.Description,
              DescriptionOf(target ? &target->Parameters : nullptr, parameter.Name),
              procedure.Name + "." + parameter.Name, {self});
  }
  for (const auto& function : FMaster.Functions) {
    const TFunction* target = FTarget.FindFunction(function.Name);
    const TObjectKey self{kFunction, function.Name, ""};
    comment("FUNCTION", QuoteIdentifier(function.Name), function.Description,
            target ? &target->Description : nullptr, function.Name, {self});
    // Arguments without a name are skipped, since the statement must name the argument.
    for (const auto& argument : function.Arguments)
      if (!argument.Name.empty())
        comment("FUNCTION PARAMETER",
                QuoteIdentifier(function.Name) + "." + QuoteIdentifier(argument.Name),
                argument.Description,
                DescriptionOf(target ? &target->Arguments : nullptr, argument.Name),
                function.Name + "." + argument.Name, {self});
  }
  // A package's routines and their parameters, named through the package.
  for (const auto& package : FMaster.Packages) {
    const TPackage* targetPackage = FTarget.FindPackage(package.Name);
    // Packaged routines and their parameters wait for both the header and the body of their
    // package.
    const std::vector<TObjectKey> needs = {{kPackageHeader, package.Name, ""},
                                           {kPackageBody, package.Name, ""}};
    for (const auto& routine : package.Routines) {
      const TPackagedRoutine* target = FindRoutine(targetPackage, routine);
      // Kind 5 is written as PROCEDURE, and every other kind is written as FUNCTION.
      const std::string kind = routine.Kind == 5 ? "PROCEDURE" : "FUNCTION";
      // The statement names the routine as quoted package.routine, and the log uses the same name
      // unquoted.
      const std::string name = QuoteIdentifier(package.Name) + "." + QuoteIdentifier(routine.Name);
      const std::string logName = package.Name + "." + routine.Name;
      comment(kind, name, routine.Description, target ? &target->Description : nullptr, logName,
              needs);
      for (const auto& parameter : routine.Parameters)
        if (!parameter.Name.empty())
          comment(kind + " PARAMETER", name + "." + QuoteIdentifier(parameter.Name),
                  parameter.Description,
                  DescriptionOf(target ? &target->Parameters : nullptr, parameter.Name),
                  logName + "." + parameter.Name, needs);
    }
  }
  for (const auto& index : FMaster.Indices) {
    // Indices that belong to a constraint are skipped, so only plain indices get comments here.
    if (!index.Constraint.empty()) continue;
    const TIndex* target = FTarget.FindIndex(index.Name);
    comment("INDEX", QuoteIdentifier(index.Name), index.Description,
            target ? &target->Description : nullptr, index.Name, {{kIndex, index.Name, ""}});
  }
}
