#include "EUpdaterError.h"
#include "compare/TSchemaComparer.h"
#include "compare/TypeChange.h"
#include "compare/TypeRendering.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

namespace {

std::string DomainCollation(const TCatalog& ACatalog, const TDomain& ADomain) {
  int id = ADomain.Type.CollationId;
  return id > 0 ? ACatalog.CollationName(ADomain.Type.CharSetId, id) : "";
}

// The statement that gives the target's domain the master's type and keeps the collation it
// has. Firebird 3 gives a domain whose type changes its character set's default collation, and
// takes no COLLATE there: a collation of the domain's own is made the default for the one
// statement, and the default the update leaves (AFinalDefault) set again, all in one block, so
// that nothing can come between.
TScriptStatement WideningStatement(const TCatalog& ATarget, const TDomain& ATargetDomain,
                                   const std::string& AType, const std::string& AFinalDefault) {
  const std::string alter = "ALTER DOMAIN " + QuoteIdentifier(ATargetDomain.Name) + " TYPE " + AType;
  std::string collation = DomainCollation(ATarget, ATargetDomain);
  if (collation.empty() || AFinalDefault.empty()) return {false, alter};
  const std::string charSet =
      "ALTER CHARACTER SET " + QuoteIdentifier(ATarget.CharSetName(ATargetDomain.Type.CharSetId)) +
      " SET DEFAULT COLLATION ";
  return {true, "EXECUTE BLOCK AS BEGIN\n  EXECUTE STATEMENT " +
                    QuoteLiteral(charSet + QuoteIdentifier(collation)) + ";\n  EXECUTE STATEMENT " +
                    QuoteLiteral(alter) + ";\n  EXECUTE STATEMENT " +
                    QuoteLiteral(charSet + QuoteIdentifier(AFinalDefault)) + ";\nEND"};
}

}  // namespace

void TSchemaComparer::CompareDomains() {
  using objectkind::kDomain;
  Log("Comparando dominios...");
  for (const auto& domain : FMaster.Domains) {
    if (domain.IsImplicit() || IsSystemName(domain.Name)) continue;
    const std::string name = QuoteIdentifier(domain.Name);
    const TDomain* target = FTarget.FindDomain(domain.Name);
    std::vector<TObjectKey> needs = MasterNeeds(4, domain.Name);
    const TObjectKey self{kDomain, domain.Name, ""};
    if (!target) {
      try {
        std::vector<TObjectKey> typeNeeds = TypeNeeds(domain.Name, -1);
        needs.insert(needs.end(), typeNeeds.begin(), typeNeeds.end());
        EmitDdl(
            "CREATE DOMAIN " + name + " AS " + DomainDefinition(FMaster, domain, TargetCharSet()),
            {self}, needs);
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
    // The target's columns typed by the domain, table by table.
    std::vector<std::pair<std::string, std::vector<std::string>>> typedColumns;
    for (const auto& table : FTarget.Tables) {
      std::vector<std::string> columns;
      for (const auto& column : table.Columns)
        if (column.Domain == domain.Name) columns.push_back(column.Name);
      if (!columns.empty()) typedColumns.emplace_back(table.Name, std::move(columns));
    }
    if (change == TTypeChange::Widening) {
      // Firebird refuses to change the type of a column under a key: the target's keys on
      // the domain's columns go first and come back with the constraint pass.
      std::vector<TScriptStatement> statements;
      std::string reason;
      bool keysAllow = true;
      TDroppedKeys before = SaveDroppedKeys();
      for (const auto& [table, columns] : typedColumns) {
        std::vector<TScriptStatement> drops = DropKeysOn(table, columns, reason);
        if (!reason.empty()) {
          keysAllow = false;
          RestoreDroppedKeys(std::move(before));
          break;
        }
        statements.insert(statements.end(), drops.begin(), drops.end());
      }
      if (keysAllow) {
        // The default collation the collation pass leaves: the master's, where it sets one.
        const TCharacterSet* charSet = FTarget.FindCharacterSet(target->Type.CharSetId);
        const TCharacterSet* mastersCharSet = charSet ? FMaster.FindCharacterSet(charSet->Name) : nullptr;
        std::string finalDefault = mastersCharSet && !mastersCharSet->DefaultCollation.empty()
                                       ? mastersCharSet->DefaultCollation
                                       : (charSet ? charSet->DefaultCollation : "");
        statements.push_back(WideningStatement(FTarget, *target, masterType, finalDefault));
        Emit({domain.Name, statements, {self}, needs});
        changed = true;
      } else {
        Warn(Format("dominio %s: tipo %s no cliente, %s no master; nao alterado: %s",
                    domain.Name.c_str(), targetType.c_str(), masterType.c_str(), reason.c_str()));
      }
    } else if (change == TTypeChange::Refused) {
      Warn(Format("dominio %s: tipo %s no cliente, %s no master; alteracao nao aplicada",
                  domain.Name.c_str(), targetType.c_str(), masterType.c_str()));
    }
    std::string masterCollation = DomainCollation(FMaster, domain);
    std::string targetCollation = DomainCollation(FTarget, *target);
    if (masterCollation != targetCollation)
      Warn(Format(
          "dominio %s: collation %s no cliente, %s no master; o Firebird nao a altera no lugar",
          domain.Name.c_str(), targetCollation.empty() ? "padrao" : targetCollation.c_str(),
          masterCollation.empty() ? "padrao" : masterCollation.c_str()));
    if (Trim(domain.DefaultSource) != Trim(target->DefaultSource)) {
      EmitDdl("ALTER DOMAIN " + name +
                  (Trim(domain.DefaultSource).empty() ? " DROP DEFAULT"
                                                      : " SET " + Trim(domain.DefaultSource)),
              {self}, needs);
      changed = true;
    }
    if (Trim(domain.CheckSource) != Trim(target->CheckSource)) {
      std::vector<TScriptStatement> statements;
      if (!Trim(target->CheckSource).empty())
        statements.push_back({false, "ALTER DOMAIN " + name + " DROP CONSTRAINT"});
      if (!Trim(domain.CheckSource).empty())
        statements.push_back(
            {false, "ALTER DOMAIN " + name + " ADD CONSTRAINT " + Trim(domain.CheckSource)});
      Emit({domain.Name, statements, {self}, needs});
      changed = true;
    }
    if (domain.NotNull != target->NotNull) {
      // NOT NULL on a domain holds for every column typed by it: only where no row is NULL.
      long long nulls = 0;
      if (domain.NotNull && FTargetRows.NullCount)
        for (const auto& [table, columns] : typedColumns)
          for (const auto& column : columns) nulls += FTargetRows.NullCount(table, column);
      if (nulls > 0) {
        Warn(Format("dominio %s: NOT NULL nao aplicado; %lld registro(s) com NULL no cliente",
                    domain.Name.c_str(), nulls));
      } else {
        EmitDdl("ALTER DOMAIN " + name + (domain.NotNull ? " SET NOT NULL" : " DROP NOT NULL"),
                {self});
        changed = true;
      }
    }
    if (changed) Log("Dominio diferente: " + domain.Name);
  }
  for (const auto& domain : FTarget.Domains)
    if (!domain.IsImplicit() && !IsSystemName(domain.Name) && !FMaster.FindDomain(domain.Name))
      OnlyInTarget("dominio", domain.Name);
}
