#include "EUpdaterError.h"
#include "compare/TSchemaComparer.h"
#include "compare/TypeChange.h"
#include "compare/TypeRendering.h"
#include "script/ScriptWriter.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

namespace {

// The collation a column sorts by: its own, or the one its type was declared with.
std::string CollationOf(const TCatalog& ACatalog, const TColumn& AColumn, const TDomain& ADomain) {
  int id = AColumn.CollationId >= 0 ? AColumn.CollationId : ADomain.Type.CollationId;
  return id > 0 ? ACatalog.CollationName(ADomain.Type.CharSetId, id) : "";
}

}  // namespace

void TSchemaComparer::CompareColumn(const TRelation& ATable, const TColumn& AColumn,
                                    const TRelation&, const TColumn& ATargetColumn) {
  const TDomain* masterDomain = FMaster.FindDomain(AColumn.Domain);
  const TDomain* targetDomain = FTarget.FindDomain(ATargetColumn.Domain);
  if (!masterDomain || !targetDomain) return;
  const std::string alter = "ALTER TABLE " + QuoteIdentifier(ATable.Name) + " ALTER " + QuoteIdentifier(AColumn.Name);
  const std::string where = ATable.Name + "." + AColumn.Name;
  bool changed = false;

  std::string masterComputed = Trim(masterDomain->ComputedSource);
  std::string targetComputed = Trim(targetDomain->ComputedSource);
  if (!masterComputed.empty() || !targetComputed.empty()) {
    if (masterComputed.empty() || targetComputed.empty()) {
      Warn(Format("campo %s calculado em um banco e armazenado no outro; alteracao nao aplicada", where.c_str()));
    } else if (masterComputed != targetComputed) {
      AddStatement(FScript, alter + " COMPUTED BY " + masterComputed);
      Log("Campo diferente: " + where);
    }
    return;
  }

  try {
    std::string masterUserDomain = masterDomain->IsImplicit() ? "" : masterDomain->Name;
    std::string targetUserDomain = targetDomain->IsImplicit() ? "" : targetDomain->Name;
    TTypeChange change = CompareTypes(FMaster, masterDomain->Type, FTarget, targetDomain->Type);
    std::string masterType = masterUserDomain.empty()
                                 ? DataTypeText(FMaster, masterDomain->Type, TargetCharSet())
                                 : QuoteIdentifier(masterUserDomain);
    // A column of the same user domain follows its domain, compared in the domain pass.
    bool typeDiffers = masterUserDomain != targetUserDomain ||
                       (masterUserDomain.empty() && change != TTypeChange::Same);
    if (typeDiffers && change == TTypeChange::Refused) {
      std::string targetType = targetUserDomain.empty()
                                   ? DataTypeText(FTarget, targetDomain->Type, TargetCharSet())
                                   : QuoteIdentifier(targetUserDomain);
      Warn(Format("campo %s: %s no cliente, %s no master; alteracao nao aplicada", where.c_str(),
                  targetType.c_str(), masterType.c_str()));
    } else if (typeDiffers) {
      AddStatement(FScript, alter + " TYPE " + masterType);
      changed = true;
    }
  } catch (const EUpdaterError& error) {
    Fail(Format("campo %s nao comparado: %s", where.c_str(), error.what()));
    return;
  }

  std::string masterCollation = CollationOf(FMaster, AColumn, *masterDomain);
  std::string targetCollation = CollationOf(FTarget, ATargetColumn, *targetDomain);
  if (masterCollation != targetCollation)
    Warn(Format("campo %s: collation %s no cliente, %s no master; o Firebird nao a altera no lugar",
                where.c_str(), targetCollation.c_str(), masterCollation.c_str()));

  std::string masterDefault = Trim(AColumn.DefaultSource);
  if (masterDefault != Trim(ATargetColumn.DefaultSource)) {
    AddStatement(FScript, alter + (masterDefault.empty() ? " DROP DEFAULT" : " SET " + masterDefault));
    changed = true;
  }

  // The column's own NOT NULL; a user domain's travels with the domain.
  bool masterNotNull = AColumn.NotNull || (masterDomain->IsImplicit() && masterDomain->NotNull);
  bool targetNotNull = ATargetColumn.NotNull || (targetDomain->IsImplicit() && targetDomain->NotNull);
  if (masterNotNull && !targetNotNull) {
    long long nulls = FTargetRows.NullCount ? FTargetRows.NullCount(ATable.Name, AColumn.Name) : 0;
    if (nulls > 0) {
      Warn(Format("campo %s: NOT NULL nao aplicado; %lld registro(s) com NULL no cliente", where.c_str(), nulls));
    } else {
      AddStatement(FScript, alter + " SET NOT NULL");
      changed = true;
    }
  } else if (!masterNotNull && targetNotNull) {
    AddStatement(FScript, alter + " DROP NOT NULL");
    changed = true;
  }
  if (changed) Log("Campo diferente: " + where);
}
