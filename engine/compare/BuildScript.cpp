#include "UDBStructureUpdater.h"
#include "catalog/TCatalogReader.h"
#include "compare/TSchemaComparer.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

namespace {

// The comparison's steps as the stage event names them.
constexpr const char* kReadingMaster = "lendo o master";
constexpr const char* kReadingTarget = "lendo o cliente";

}  // namespace

void TDBStructureUpdater::BuildScript(TStrings* AScript) {
  if (!AScript) return;
  AScript->Clear();
  FBuildFailures.clear();
  FBuildWarnings.clear();
  // Each step of the comparison is reported with its own count, and a stop request is
  // honoured after it: reading the catalogs kind by kind, comparing pass by pass and table by
  // table. A stopped comparison writes no script at all.
  auto readStep = [this](const char* AWhat) {
    return [this, AWhat](int ADone, int ATotal) {
      DoStage(TUpdatePhase::Comparing, AWhat, ADone, ATotal);
      return !StopRequested();
    };
  };
  auto stopped = [this] {
    if (!StopRequested()) return false;
    FMasterCatalog.reset();  // it may be incomplete
    DoLog("[CANCELADO] Comparacao interrompida; nenhum comando foi gerado.");
    return true;
  };
  DoStage(TUpdatePhase::Comparing, FGivenMasterCatalog ? kReadingTarget : kReadingMaster, 0, 0);
  FMasterCatalog = GivenOrReadMasterCatalog(readStep(kReadingMaster));
  if (stopped()) return;
  TCatalog target = ReadCatalog(*FTargetDB, readStep(kReadingTarget));
  if (stopped()) return;
  // The few questions about the target's rows (may a column become NOT NULL?) are asked of
  // the target as they come.
  TTargetRows rows;
  rows.HasRows = [this](const std::string& ATable) {
    return !QueryTarget("SELECT FIRST 1 1 FROM " + QuoteIdentifier(ATable)).empty();
  };
  rows.NullCount = [this](const std::string& ATable, const std::string& AColumn) {
    return std::stoll(QueryTarget("SELECT COUNT(*) FROM " + QuoteIdentifier(ATable) + " WHERE " +
                                  QuoteIdentifier(AColumn) + " IS NULL"));
  };
  // Kept for the verification of the result, which asks the target nothing but its catalog.
  FTargetRowAnswers = {};
  TSchemaComparer comparer(*FMasterCatalog, target, *AScript, FLog, FProgress,
                           RecordedRows(rows, FTargetRowAnswers));
  comparer.SetSteps(
      [this](int AValue, int AMaxValue) {
        DoStage(TUpdatePhase::Comparing, "", AValue, AMaxValue);
      },
      [this] { return StopRequested(); });
  comparer.Run();
  if (comparer.Stopped() && stopped()) return;
  FBuildFailures = comparer.Failures();
  FBuildWarnings = comparer.Warnings();
  if (AScript->Count() > 0)
    DoLog(Format("Script gerado com %d linha(s).", AScript->Count()));
  else if (!FBuildFailures.empty() || !FBuildWarnings.empty())
    DoLog(Format("Nenhum comando gerado; %d diferenca(s) nao aplicada(s).",
                 static_cast<int>(FBuildFailures.size() + FBuildWarnings.size())));
  else
    DoLog("Nenhuma diferença estrutural encontrada.");
}
