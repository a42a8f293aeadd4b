/*
 * Brings one column that both master and target have into line with the master, as separate items
 * for its type, its default and its NOT NULL; collation differences, refused type changes and
 * columns that are computed on only one side only raise warnings. CompareColumn resolves both
 * columns' domains and hands any computed column to CompareComputedColumn. Otherwise it works
 * through type, collation, default and nullability in that order, logging the column once if
 * anything was emitted. A type that cannot be rendered makes the column a failure, and the
 * comparison goes on with the next one.
 */
#include "EUpdaterError.h"
#include "compare/SqlText.h"
#include "compare/TSchemaComparer.h"
#include "compare/TypeChange.h"
#include "compare/TypeRendering.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

namespace {

// The collation a column sorts by: its own, or the one its type was declared with.
std::string CollationOf(const TCatalog& ACatalog, const TColumn& AColumn, const TDomain& ADomain) {
  // A CollationId below zero means the column has none of its own, so the domain's is used; an id
  // of 0 or less gives an empty string. The character set always comes from the domain. Example:
  // column -1, domain 2 gives the name of collation 2 in the domain's character set.
  int id = AColumn.CollationId >= 0 ? AColumn.CollationId : ADomain.Type.CollationId;
  return id > 0 ? ACatalog.CollationName(ADomain.Type.CharSetId, id) : "";
}

}  // namespace

void TSchemaComparer::CompareComputedColumn(const TRelation& ATable, const TColumn& AColumn,
                                            const TDomain& AMasterDomain,
                                            const TDomain& ATargetDomain) {
  const std::string where = ATable.Name + "." + AColumn.Name;
  std::string masterComputed = Trim(AMasterDomain.ComputedSource);
  std::string targetComputed = Trim(ATargetDomain.ComputedSource);
  // When only one side has an expression, nothing is emitted, only a warning.
  if (masterComputed.empty() || targetComputed.empty()) {
    Warn(Format("campo %s calculado em um banco e armazenado no outro; alteracao nao aplicada",
                where.c_str()));
    return;
  }
  std::string masterType, targetType, statedType;
  // Any of the three renderings may throw EUpdaterError; the column is then recorded as a failure
  // and nothing is emitted for it.
  try {
    masterType = DataTypeText(FMaster, AMasterDomain.Type, TargetCharSet());
    targetType = DataTypeText(FTarget, ATargetDomain.Type, TargetCharSet());
    statedType = ComputedColumnType(FMaster, AMasterDomain, TargetCharSet());
  } catch (const EUpdaterError& error) {
    Fail(Format("campo %s nao comparado: %s", where.c_str(), error.what()));
    return;
  }
  // The collation its operands gave it: an expression given again without a type takes it,
  // but a stated type keeps the one the column has.
  std::string masterCollation = CollationOf(FMaster, {}, AMasterDomain);
  std::string targetCollation = CollationOf(FTarget, {}, ATargetDomain);
  // This warns only when the master has the default and the target a named collation. When the
  // master names a collation that differs, no warning is raised and the column is rebuilt below.
  if (masterCollation != targetCollation && masterCollation.empty())
    Warn(Format("campo %s: collation %s no cliente, padrao no master; o Firebird nao a altera no lugar",
                where.c_str(), targetCollation.c_str()));
  // The server fixes a computed column's type when the column is made: one whose expression
  // uses a column that changed since keeps the old type until it is given the new one.
  if (masterComputed == targetComputed && masterType == targetType &&
      (masterCollation == targetCollation || masterCollation.empty()))
    return;
  // The rebuild waits for whatever the master's expression uses, looked up through the domain's
  // name.
  std::vector<TObjectKey> needs = MasterNeeds(3, AMasterDomain.Name);
  // The statement carries statedType, not masterType, together with the master's expression.
  EmitDdl(ComputedAlter(ATable.Name, AColumn.Name, statedType, masterComputed),
          {{objectkind::kRelation, ATable.Name, AColumn.Name}}, needs);
  Log("Campo diferente: " + where);
}

void TSchemaComparer::CompareColumn(const TRelation& ATable, const TColumn& AColumn,
                                    const TColumn& ATargetColumn) {
  // A column whose domain is missing from either catalog is skipped without a message.
  const TDomain* masterDomain = FMaster.FindDomain(AColumn.Domain);
  const TDomain* targetDomain = FTarget.FindDomain(ATargetColumn.Domain);
  if (!masterDomain || !targetDomain) return;
  // If either side is computed, the column goes to CompareComputedColumn, which also handles the
  // mixed case.
  if (!Trim(masterDomain->ComputedSource).empty() || !Trim(targetDomain->ComputedSource).empty()) {
    CompareComputedColumn(ATable, AColumn, *masterDomain, *targetDomain);
    return;
  }
  const std::string alter = AlterColumn(ATable.Name, AColumn.Name);
  const std::string where = ATable.Name + "." + AColumn.Name;
  const TObjectKey self{objectkind::kRelation, ATable.Name, AColumn.Name};
  bool changed = false;

  try {
    // An implicit domain is compared by its type, while a user domain is compared and written by
    // its name.
    std::string masterUserDomain = masterDomain->IsImplicit() ? "" : masterDomain->Name;
    std::string targetUserDomain = targetDomain->IsImplicit() ? "" : targetDomain->Name;
    TTypeChange change = CompareTypes(FMaster, masterDomain->Type, FTarget, targetDomain->Type);
    std::string masterType = masterUserDomain.empty()
                                 ? DataTypeText(FMaster, masterDomain->Type, TargetCharSet())
                                 : QuoteIdentifier(masterUserDomain);
    std::string targetType = targetUserDomain.empty()
                                 ? DataTypeText(FTarget, targetDomain->Type, TargetCharSet())
                                 : QuoteIdentifier(targetUserDomain);
    // A column of the same user domain follows its domain, compared in the domain pass.
    bool typeDiffers = masterUserDomain != targetUserDomain ||
                       (masterUserDomain.empty() && change != TTypeChange::Same);
    std::string reason;
    std::vector<TScriptStatement> statements;
    // Keys are dropped only when the change will be attempted. A non-empty reason means DropKeysOn
    // would not drop them, and then the statements it returned are discarded.
    if (typeDiffers && change != TTypeChange::Refused) {
      // Firebird refuses the change under a key: the keys go first and come back after.
      statements = DropKeysOn(ATable.Name, {AColumn.Name}, reason);
    }
    if (typeDiffers && change == TTypeChange::Refused) {
      Warn(Format("campo %s: %s no cliente, %s no master; alteracao nao aplicada", where.c_str(),
                  targetType.c_str(), masterType.c_str()));
    } else if (typeDiffers && !reason.empty()) {
      Warn(Format("campo %s: %s no cliente, %s no master; nao alterado: %s", where.c_str(),
                  targetType.c_str(), masterType.c_str(), reason.c_str()));
    } else if (typeDiffers) {
      // The key drops and the ALTER TYPE go as one item in that order, so the keys are gone before
      // the type changes.
      statements.push_back({false, alter + " TYPE " + masterType});
      Emit({where, statements, {self}, TypeNeeds(AColumn.Domain, -1)});
      changed = true;
    }
  } catch (const EUpdaterError& error) {
    Fail(Format("campo %s nao comparado: %s", where.c_str(), error.what()));
    return;
  }

  // Collation is checked whatever happened to the type, and a difference is only reported.
  std::string masterCollation = CollationOf(FMaster, AColumn, *masterDomain);
  std::string targetCollation = CollationOf(FTarget, ATargetColumn, *targetDomain);
  if (masterCollation != targetCollation)
    Warn(Format("campo %s: collation %s no cliente, %s no master; o Firebird nao a altera no lugar",
                where.c_str(), targetCollation.c_str(), masterCollation.c_str()));

  std::string masterDefault = Trim(AColumn.DefaultSource);
  if (masterDefault != Trim(ATargetColumn.DefaultSource)) {
    // The master's default text follows SET as it stands; an empty one drops the target's default.
    EmitDdl(alter + (masterDefault.empty() ? " DROP DEFAULT" : " SET " + masterDefault), {self});
    changed = true;
  }

  // The column's own NOT NULL; a user domain's travels with the domain.
  bool masterNotNull = AColumn.NotNull || (masterDomain->IsImplicit() && masterDomain->NotNull);
  bool targetNotNull =
      ATargetColumn.NotNull || (targetDomain->IsImplicit() && targetDomain->NotNull);
  if (masterNotNull && !targetNotNull) {
    // Without a NullCount callback, the count is taken as zero and SET NOT NULL is emitted.
    long long nulls = FTargetRows.NullCount ? FTargetRows.NullCount(ATable.Name, AColumn.Name) : 0;
    if (nulls > 0) {
      Warn(Format("campo %s: NOT NULL nao aplicado; %lld registro(s) com NULL no cliente",
                  where.c_str(), nulls));
    } else {
      EmitDdl(alter + " SET NOT NULL", {self});
      changed = true;
    }
  } else if (!masterNotNull && targetNotNull) {
    EmitDdl(alter + " DROP NOT NULL", {self});
    changed = true;
  }
  // One log line per column, however many of the three changes were emitted.
  if (changed) Log("Campo diferente: " + where);
}
