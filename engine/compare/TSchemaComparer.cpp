#include "compare/TSchemaComparer.h"

#include "text/TextRules.h"

TSchemaComparer::TSchemaComparer(const TCatalog& AMaster, const TCatalog& ATarget, TStrings& AScript,
                                 TDBStructureUpdaterLogEvent AOnLog,
                                 TDBStructureUpdaterProgressEvent AOnProgress)
    : FMaster(AMaster),
      FTarget(ATarget),
      FScript(AScript),
      FOnLog(std::move(AOnLog)),
      FOnProgress(std::move(AOnProgress)) {}

void TSchemaComparer::Run() {
  CompareGenerators();
  CompareTables();
  CompareViews();
  CompareProcedures();
  CompareIndices();
  CompareConstraints();
  CompareTriggers();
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

bool TSchemaComparer::ConstraintOnFieldsExists(const std::string& ATable, const std::string& AType,
                                               const std::vector<std::string>& AColumns) const {
  if (AColumns.empty()) return false;
  for (const auto* constraint : FTarget.ConstraintsOf(ATable))
    if (constraint->Type == AType && constraint->Columns == AColumns) return true;
  return false;
}

bool IsSystemName(const std::string& AName) { return UpperCase(Trim(AName)).rfind("RDB$", 0) == 0; }
