#include "UDBStructureUpdater.h"
#include "catalog/TCatalogReader.h"
#include "compare/TSchemaComparer.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

void TDBStructureUpdater::BuildScript(TStrings* AScript) {
  if (!AScript) return;
  AScript->Clear();
  FBuildFailures.clear();
  FBuildWarnings.clear();
  DoStage(TUpdatePhase::Comparing, "", 0, 0);
  FMasterCatalog = GivenOrReadMasterCatalog();
  TCatalog target = ReadCatalog(*FTargetDB);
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
  comparer.Run();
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
