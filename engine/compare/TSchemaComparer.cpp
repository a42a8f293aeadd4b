#include "compare/TSchemaComparer.h"

#include <iterator>

#include "text/TextRules.h"

namespace {

// Thrown by Step when a stop was asked for, out of whichever pass is running, and caught by
// Run: no error, and not a std::exception, so that no pass's own catch takes it.
struct TComparisonStopped {};

// The script item that makes what a dependency names: a relation or one of its columns, a
// package (for any of its routines), or an object of the dependency's own kind.
TObjectKey DependedOnKey(const TDependency& ADependency) {
  using namespace objectkind;
  if (!ADependency.Package.empty()) return {kPackageHeader, ADependency.Package, ""};
  switch (ADependency.DependedOnType) {
    case 0:
    case 1:
      return {kRelation, ADependency.DependedOn, ADependency.Field};
    case 18:
    case 19:
      return {kPackageHeader, ADependency.DependedOn, ""};
    default:
      return {ADependency.DependedOnType, ADependency.DependedOn, ""};
  }
}

}  // namespace

TSchemaComparer::TSchemaComparer(const TCatalog& AMaster, const TCatalog& ATarget,
                                 TStrings& AScript, TDBStructureUpdaterLogEvent AOnLog,
                                 TDBStructureUpdaterProgressEvent AOnProgress,
                                 TTargetRows ATargetRows)
    : FMaster(AMaster),
      FTarget(ATarget),
      FScript(AScript),
      FOnLog(std::move(AOnLog)),
      FOnProgress(std::move(AOnProgress)),
      FTargetRows(std::move(ATargetRows)) {
  for (const auto& dependency : FMaster.Dependencies)
    FMasterUses.emplace(std::make_pair(dependency.DependentType, dependency.Dependent),
                        &dependency);
}

void TSchemaComparer::Run() {
  if (RunPasses()) FPlan.WriteTo(FScript, [this](const std::string& ALine) { Log(ALine); });
}

std::vector<TScriptItem> TSchemaComparer::Differences() {
  RunPasses();
  return FPlan.TakeItems();
}

bool TSchemaComparer::RunPasses() {
  using TPass = void (TSchemaComparer::*)();
  // In this order: a pass may look at what an earlier one wrote or dropped.
  static constexpr TPass kPasses[] = {
      &TSchemaComparer::CompareCollations, &TSchemaComparer::CompareRoles,
      &TSchemaComparer::CompareDomains, &TSchemaComparer::CompareExceptions,
      &TSchemaComparer::CompareGenerators, &TSchemaComparer::CompareUdfs,
      &TSchemaComparer::CompareTables, &TSchemaComparer::CompareViews,
      &TSchemaComparer::CompareProcedures, &TSchemaComparer::CompareFunctions,
      &TSchemaComparer::ComparePackages, &TSchemaComparer::CompareIndices,
      &TSchemaComparer::CompareConstraints, &TSchemaComparer::CompareChecks,
      // The routines' batch after the keys and indices, as a routine's plan may name an index.
      &TSchemaComparer::WriteRoutines, &TSchemaComparer::CompareTriggers,
      &TSchemaComparer::CompareComments, &TSchemaComparer::CompareGrants,
      // The database's settings last: a linger set on an embedded target would keep it open
      // in this process once detached, where the isql batches of the same run could not open
      // it.
      &TSchemaComparer::CompareDatabase};
  FStepsDone = 0;
  FStepCount = static_cast<int>(std::size(kPasses));
  for (const auto& table : FMaster.Tables)
    if (!IsSystemName(table.Name)) ++FStepCount;
  try {
    for (TPass pass : kPasses) {
      (this->*pass)();
      Step();
    }
  } catch (const TComparisonStopped&) {
    // Stopped between two passes or two tables: what was compared so far is dropped.
    FWasStopped = true;
    FPlan.TakeItems();
    return false;
  }
  return true;
}

void TSchemaComparer::Emit(TScriptItem AItem) {
  FPlan.Add(std::move(AItem));
}

void TSchemaComparer::EmitDdl(const std::string& AText, std::vector<TObjectKey> AProvides,
                              std::vector<TObjectKey> ANeeds) {
  TScriptItem item;
  item.Name = OneLine(AText);
  item.Statements.push_back({false, AText});
  item.Provides = std::move(AProvides);
  item.Needs = std::move(ANeeds);
  Emit(std::move(item));
}

std::vector<TObjectKey> TSchemaComparer::MasterNeeds(int ADependentType,
                                                     const std::string& AName) const {
  std::vector<TObjectKey> needs;
  auto range = FMasterUses.equal_range({ADependentType, AName});
  for (auto it = range.first; it != range.second; ++it) needs.push_back(DependedOnKey(*it->second));
  return needs;
}

std::vector<TObjectKey> TSchemaComparer::TypeNeeds(const std::string& ADomain,
                                                   int ACollationId) const {
  std::vector<TObjectKey> needs;
  const TDomain* domain = FMaster.FindDomain(ADomain);
  if (!domain) return needs;
  if (!domain->IsImplicit()) needs.push_back({objectkind::kDomain, domain->Name, ""});
  for (int id : {domain->Type.CollationId, ACollationId}) {
    const TCollation* collation =
        id > 0 ? FMaster.FindCollation(FMaster.CollationName(domain->Type.CharSetId, id)) : nullptr;
    if (collation && !collation->System)
      needs.push_back({objectkind::kCollation, collation->Name, ""});
  }
  return needs;
}

std::vector<TObjectKey> TSchemaComparer::ParameterNeeds(
    const std::vector<TParameter>& AParameters) const {
  std::vector<TObjectKey> needs;
  for (const auto& parameter : AParameters) {
    std::vector<TObjectKey> typeNeeds = TypeNeeds(parameter.Domain, parameter.CollationId);
    needs.insert(needs.end(), typeNeeds.begin(), typeNeeds.end());
    if (!parameter.TypeOfRelation.empty())
      needs.push_back({objectkind::kRelation, parameter.TypeOfRelation, parameter.TypeOfField});
  }
  return needs;
}

bool TSchemaComparer::TargetDependsOn(int ADependedOnType, const std::string& AName,
                                      std::string& ADependents) const {
  std::set<std::string> dependents;
  ADependents.clear();
  for (const auto& dependency : FTarget.Dependencies)
    if (dependency.DependedOnType == ADependedOnType && dependency.DependedOn == AName &&
        dependency.Package.empty() && dependency.Dependent != AName &&
        dependents.insert(dependency.Dependent).second)
      ADependents += (ADependents.empty() ? "" : ", ") + dependency.Dependent;
  return !ADependents.empty();
}

void TSchemaComparer::Log(const std::string& AText) {
  if (FOnLog) FOnLog(AText);
}

void TSchemaComparer::Progress(int AValue, int AMaxValue) {
  if (FOnProgress) FOnProgress(AValue, AMaxValue);
  // The table pass reports each table before it compares it.
  if (AValue > 0) Step();
}

void TSchemaComparer::Step() {
  ++FStepsDone;
  if (FOnStep) FOnStep(FStepsDone, FStepCount);
  if (FStopped && FStopped()) throw TComparisonStopped();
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

bool TSchemaComparer::TargetHasRows(const std::string& ATable) const {
  return FTargetRows.HasRows && FTargetRows.HasRows(ATable);
}

bool IsSystemName(const std::string& AName) {
  return UpperCase(Trim(AName)).rfind("RDB$", 0) == 0;
}
