#include "UDBStructureUpdater.h"
#include "catalog/TCatalogReader.h"
#include "compare/TSchemaComparer.h"
#include "text/TextRules.h"

void TDBStructureUpdater::BuildScript(TStrings* AScript) {
  if (!AScript) return;
  AScript->Clear();
  FBuildFailures.clear();
  FMasterCatalog = std::make_unique<TCatalog>(ReadCatalog(*FMasterDB));
  TCatalog target = ReadCatalog(*FTargetDB);
  TSchemaComparer comparer(*FMasterCatalog, target, *AScript, FLog, FProgress);
  comparer.Run();
  FBuildFailures = comparer.Failures();
  if (AScript->Count() > 0)
    DoLog(Format("Script gerado com %d linha(s).", AScript->Count()));
  else if (!FBuildFailures.empty())
    DoLog(Format("Nenhum comando gerado; %d diferenca(s) nao puderam ser escritas.",
                 static_cast<int>(FBuildFailures.size())));
  else
    DoLog("Nenhuma diferença estrutural encontrada.");
}
