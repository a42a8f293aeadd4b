#include "UDBStructureUpdater.h"
#include "text/TextRules.h"

void TDBStructureUpdater::BuildScript(TStrings* AScript) {
  if (!AScript) return;
  AScript->Clear();
  TStringList tables;
  CompareGenerators(*AScript);
  DoLog("Comparando tabelas e campos...");
  LoadMasterTables(tables);
  DoProgress(0, tables.Count());
  for (int i = 0; i < tables.Count(); ++i) {
    DoProgress(i + 1, tables.Count());
    CompareTable(tables.Get(i), *AScript);
  }
  CompareViews(*AScript);
  CompareProcedures(*AScript);
  CompareIndices(*AScript);
  CompareConstraints(*AScript);
  CompareTriggers(*AScript);
  if (AScript->Count() > 0)
    DoLog(Format("Script gerado com %d linha(s).", AScript->Count()));
  else
    DoLog("Nenhuma diferença estrutural encontrada.");
}
