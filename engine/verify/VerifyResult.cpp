/*
 * Checks an update's outcome by reading the target's catalog again and comparing it with the
 * master, leaving out the refused statements, contingency keys and build failures the run already
 * recorded. Returns the number of remaining entries, 0 when none; each entry is logged and added
 * to FErrorsList, and the failure log is saved.
 */
#include <chrono>

#include "UDBStructureUpdater.h"
#include "catalog/TCatalog.h"
#include "catalog/TCatalogReader.h"
#include "compare/TSchemaComparer.h"
#include "text/TextRules.h"
#include "verify/RemainingDifferences.h"

int TDBStructureUpdater::VerifyResult() {
  DoStage(TUpdatePhase::Verifying, "", 0, 0);
  DoLog("Verificando o resultado...");
  const auto start = std::chrono::steady_clock::now();
  // The master is read only if no earlier stage kept it.
  if (!FMasterCatalog) FMasterCatalog = GivenOrReadMasterCatalog();
  TCatalog target = ReadCatalog(*FTargetDB);
  TCountedOutcome counted;
  counted.Statements = FRefusedStatements;
  counted.Statements.insert(FContingencyKeys.begin(), FContingencyKeys.end());
  counted.BuildFailures.insert(FBuildFailures.begin(), FBuildFailures.end());
  std::vector<std::string> entries =
      RemainingDifferences(*FMasterCatalog, target, counted, AnsweredRows(FTargetRowAnswers));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (entries.empty()) {
    DoLog(Format(FErrorsList.Count() > 0 || WarningCount() > 0
                     ? "Resultado verificado em %.1f s: nenhuma diferenca alem das falhas e avisos "
                       "ja registrados."
                     : "Resultado verificado em %.1f s: o banco do cliente confere com o master.",
                 seconds));
    return 0;
  }
  DoLog(Format("[FALHA] Resultado verificado em %.1f s: %d diferenca(s) restante(s):", seconds,
               static_cast<int>(entries.size())));
  for (const auto& entry : entries) {
    DoLog("  -> " + entry);
    FErrorsList.Add(entry);
  }
  SaveFailureLog();
  return static_cast<int>(entries.size());
}
