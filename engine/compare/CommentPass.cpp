#include "compare/TSchemaComparer.h"
#include "script/ScriptWriter.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

// Comments go last, as blocks of the isql batch: by then every object they name exists,
// the views and routines too. Only a master's comment is written; a comment the customer
// wrote on an object the master leaves without one stays.
void TSchemaComparer::CompareComments() {
  Log("Comparando comentarios...");
  auto comment = [&](const std::string& AKind, const std::string& AName, const std::string& AMaster,
                     const std::string* ATarget, const std::string& ALogName) {
    if (AMaster.empty() || (ATarget && *ATarget == AMaster)) return;
    AddPsqlBlock(FScript, "COMMENT ON " + AKind + " " + AName + " IS " + QuoteLiteral(AMaster));
    Log("Comentario diferente: " + ALogName);
  };
  for (const auto& domain : FMaster.Domains) {
    if (domain.IsImplicit()) continue;
    const TDomain* target = FTarget.FindDomain(domain.Name);
    comment("DOMAIN", QuoteIdentifier(domain.Name), domain.Description, target ? &target->Description : nullptr,
            domain.Name);
  }
  for (const auto* list : {&FMaster.Tables, &FMaster.Views}) {
    for (const auto& relation : *list) {
      if (IsSystemName(relation.Name)) continue;
      const TRelation* target = FTarget.FindRelation(relation.Name);
      comment(relation.IsView ? "VIEW" : "TABLE", QuoteIdentifier(relation.Name), relation.Description,
              target ? &target->Description : nullptr, relation.Name);
      for (const auto& column : relation.Columns) {
        const TColumn* targetColumn = target ? target->FindColumn(column.Name) : nullptr;
        comment("COLUMN", QuoteIdentifier(relation.Name) + "." + QuoteIdentifier(column.Name), column.Description,
                targetColumn ? &targetColumn->Description : nullptr, relation.Name + "." + column.Name);
      }
    }
  }
  // The kinds whose objects are found by name, each with its own word.
  auto each = [&](const char* AKind, const auto& AList, auto AFind) {
    for (const auto& object : AList) {
      const auto* target = (FTarget.*AFind)(object.Name);
      comment(AKind, QuoteIdentifier(object.Name), object.Description, target ? &target->Description : nullptr,
              object.Name);
    }
  };
  each("GENERATOR", FMaster.Generators, &TCatalog::FindGenerator);
  each("EXCEPTION", FMaster.Exceptions, &TCatalog::FindException);
  each("FUNCTION", FMaster.Functions, &TCatalog::FindFunction);
  each("PACKAGE", FMaster.Packages, &TCatalog::FindPackage);
  each("TRIGGER", FMaster.Triggers, &TCatalog::FindTrigger);
  for (const auto& procedure : FMaster.Procedures) {
    const TProcedure* target = FTarget.FindProcedure(procedure.Name);
    comment("PROCEDURE", QuoteIdentifier(procedure.Name), procedure.Description,
            target ? &target->Description : nullptr, procedure.Name);
    for (const auto& parameter : procedure.Parameters) {
      const std::string* targetDescription = nullptr;
      if (target)
        for (const auto& p : target->Parameters)
          if (p.Name == parameter.Name) targetDescription = &p.Description;
      comment("PARAMETER", QuoteIdentifier(procedure.Name) + "." + QuoteIdentifier(parameter.Name),
              parameter.Description, targetDescription, procedure.Name + "." + parameter.Name);
    }
  }
  for (const auto& index : FMaster.Indices) {
    if (!index.Constraint.empty()) continue;
    const TIndex* target = FTarget.FindIndex(index.Name);
    comment("INDEX", QuoteIdentifier(index.Name), index.Description, target ? &target->Description : nullptr,
            index.Name);
  }
}
