#include "compare/TSchemaComparer.h"

#include "text/TextRules.h"

TSchemaComparer::TSchemaComparer(const TCatalog& AMaster, const TCatalog& ATarget, TStrings& AScript,
                                 TDBStructureUpdaterLogEvent AOnLog,
                                 TDBStructureUpdaterProgressEvent AOnProgress, TTargetRows ATargetRows)
    : FMaster(AMaster),
      FTarget(ATarget),
      FScript(AScript),
      FOnLog(std::move(AOnLog)),
      FOnProgress(std::move(AOnProgress)),
      FTargetRows(std::move(ATargetRows)) {}

void TSchemaComparer::Run() {
  CompareDomains();
  CompareExceptions();
  CompareGenerators();
  CompareTables();
  CompareViews();
  CompareProcedures();
  CompareFunctions();
  ComparePackages();
  CompareIndices();
  CompareConstraints();
  CompareChecks();
  // The script runs in its order: the routines' batch after the keys and indices, as a
  // routine's plan may name an index.
  WriteRoutines();
  CompareTriggers();
  CompareComments();
  CompareGrants();
}

void TSchemaComparer::Log(const std::string& AText) {
  if (FOnLog) FOnLog(AText);
}

void TSchemaComparer::Progress(int AValue, int AMaxValue) {
  if (FOnProgress) FOnProgress(AValue, AMaxValue);
}

void TSchemaComparer::Fail(const std::string& AEntry) {
  Log("[FALHA] " + AEntry);
  FFailures.push_back("FALHA ESTRUTURA: " + AEntry);
}

void TSchemaComparer::Warn(const std::string& AEntry) {
  Log("[AVISO] " + AEntry);
  FWarnings.push_back(AEntry);
}

void TSchemaComparer::OnlyInTarget(const std::string& AKind, const std::string& AName) {
  Log("Somente no cliente: " + AKind + " " + AName);
}

bool TSchemaComparer::ConstraintOnFieldsExists(const std::string& ATable, const std::string& AType,
                                               const std::vector<std::string>& AColumns) const {
  if (AColumns.empty()) return false;
  for (const auto* constraint : FTarget.ConstraintsOf(ATable))
    if (constraint->Type == AType && constraint->Columns == AColumns) return true;
  return false;
}

bool TSchemaComparer::TargetHasRows(const std::string& ATable) const {
  return FTargetRows.HasRows && FTargetRows.HasRows(ATable);
}

bool IsSystemName(const std::string& AName) { return UpperCase(Trim(AName)).rfind("RDB$", 0) == 0; }
