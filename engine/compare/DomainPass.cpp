#include "compare/TSchemaComparer.h"
#include "compare/TypeChange.h"
#include "compare/TypeRendering.h"
#include "EUpdaterError.h"
#include "script/ScriptWriter.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

void TSchemaComparer::CompareDomains() {
  Log("Comparando dominios...");
  for (const auto& domain : FMaster.Domains) {
    if (domain.IsImplicit() || IsSystemName(domain.Name)) continue;
    const std::string name = QuoteIdentifier(domain.Name);
    const TDomain* target = FTarget.FindDomain(domain.Name);
    if (!target) {
      try {
        AddStatement(FScript, "CREATE DOMAIN " + name + " AS " + DomainDefinition(FMaster, domain, TargetCharSet()));
      } catch (const EUpdaterError& error) {
        // The domain is left out; the other objects go on.
        Fail(Format("dominio %s nao criado: %s", domain.Name.c_str(), error.what()));
        continue;
      }
      Log("Dominio ausente: " + domain.Name);
      continue;
    }
    bool changed = false;
    std::string masterType, targetType;
    TTypeChange change = TTypeChange::Refused;
    try {
      masterType = DataTypeText(FMaster, domain.Type, TargetCharSet());
      targetType = DataTypeText(FTarget, target->Type, TargetCharSet());
      change = CompareTypes(FMaster, domain.Type, FTarget, target->Type);
    } catch (const EUpdaterError& error) {
      Fail(Format("dominio %s nao comparado: %s", domain.Name.c_str(), error.what()));
      continue;
    }
    if (change == TTypeChange::Widening) {
      AddStatement(FScript, "ALTER DOMAIN " + name + " TYPE " + masterType);
      changed = true;
    } else if (change == TTypeChange::Refused) {
      Warn(Format("dominio %s: tipo %s no cliente, %s no master; alteracao nao aplicada",
                  domain.Name.c_str(), targetType.c_str(), masterType.c_str()));
    }
    if (Trim(domain.DefaultSource) != Trim(target->DefaultSource)) {
      AddStatement(FScript, "ALTER DOMAIN " + name +
                                (Trim(domain.DefaultSource).empty() ? " DROP DEFAULT"
                                                                    : " SET " + Trim(domain.DefaultSource)));
      changed = true;
    }
    if (Trim(domain.CheckSource) != Trim(target->CheckSource)) {
      if (!Trim(target->CheckSource).empty()) AddStatement(FScript, "ALTER DOMAIN " + name + " DROP CONSTRAINT");
      if (!Trim(domain.CheckSource).empty())
        AddStatement(FScript, "ALTER DOMAIN " + name + " ADD CONSTRAINT " + Trim(domain.CheckSource));
      changed = true;
    }
    if (domain.NotNull != target->NotNull) {
      // NOT NULL on a domain holds for every column typed by it: only where no row is NULL.
      long long nulls = 0;
      if (domain.NotNull && FTargetRows.NullCount)
        for (const auto& table : FTarget.Tables)
          for (const auto& column : table.Columns)
            if (column.Domain == domain.Name) nulls += FTargetRows.NullCount(table.Name, column.Name);
      if (nulls > 0) {
        Warn(Format("dominio %s: NOT NULL nao aplicado; %lld registro(s) com NULL no cliente",
                    domain.Name.c_str(), nulls));
      } else {
        AddStatement(FScript, "ALTER DOMAIN " + name + (domain.NotNull ? " SET NOT NULL" : " DROP NOT NULL"));
        changed = true;
      }
    }
    if (changed) Log("Dominio diferente: " + domain.Name);
  }
  for (const auto& domain : FTarget.Domains)
    if (!domain.IsImplicit() && !IsSystemName(domain.Name) && !FMaster.FindDomain(domain.Name))
      OnlyInTarget("dominio", domain.Name);
}
