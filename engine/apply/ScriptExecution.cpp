#include <ctime>

#include "DatabaseName.h"
#include "EUpdaterError.h"
#include "TFbConnection.h"
#include "UDBStructureUpdater.h"
#include "apply/IsqlBatch.h"
#include "apply/StatementBatch.h"
#include "platform/Platform.h"
#include "script/ScriptReader.h"
#include "text/TextRules.h"

namespace {

const char* const kSeparator = "--------------------------------------------------";

// One statement or block of a script, in script order.
struct TScriptItem {
  bool Psql;
  std::string Text;
};

}  // namespace

void TDBStructureUpdater::ExecuteScript(TStrings* AScript) {
  const int lineCount = AScript ? AScript->Count() : 0;
  if (!HasWorkToApply(AScript)) {
    DoLog("Nao ha script para executar.");
    return;
  }
  // What the script could not hold counts as much as what failed when it ran.
  FErrorsList.Clear();
  for (const auto& failure : FBuildFailures) FErrorsList.Add(failure);
  FContingencyKeys.clear();
  FRefusedStatements.clear();
  FAppliedKeys.clear();
  std::vector<TScriptItem> items;
  TScriptReader reader([&](const std::string& statement) { items.push_back({false, statement}); },
                       [this](const std::string& reason, const std::string& text) {
                         // Text the script does not form into a statement is never run: say so.
                         DoLog("[FALHA SCRIPT] " + reason + ": " + text);
                         FErrorsList.Add("FALHA SCRIPT: " + reason + ": " + OneLine(text));
                       },
                       [&](const std::string& block) { items.push_back({true, block}); });
  for (int i = 0; i < lineCount; ++i) reader.ReadLine(AScript->Get(i));
  reader.Finish();

  // The script runs in its own order, so that what a later item needs exists by then: each run
  // of DDL statements in batches through the client library, each run of blocks through isql (or
  // in batches too).
  int ddlTotal = 0, psqlTotal = 0;
  for (const auto& item : items) (item.Psql ? psqlTotal : ddlTotal)++;
  const int total = static_cast<int>(items.size());
  int ddlDone = 0, psqlDone = 0;
  int reported = 0;  // the script's progress last reported
  DoProgress(0, total);
  for (size_t i = 0; i < items.size() && !StopRequested();) {
    // A run of items of one kind: DDL statements, or PSQL blocks.
    const bool psql = items[i].Psql;
    std::vector<std::string> run;
    for (; i < items.size() && items[i].Psql == psql; ++i) run.push_back(items[i].Text);
    // How far the run has come: among the items of its kind, and among the script's. The phase
    // is reported from the run's start, the script's progress each time it moves.
    auto progress = [&](int ADone) {
      DoStage(psql ? TUpdatePhase::RunningPsql : TUpdatePhase::ApplyingDdl, "",
              (psql ? psqlDone : ddlDone) + ADone, psql ? psqlTotal : ddlTotal);
      if (ddlDone + psqlDone + ADone == reported) return;
      reported = ddlDone + psqlDone + ADone;
      DoProgress(reported, total);
    };
    progress(0);
    int ran = 0;
    if (psql && PsqlInBatches()) {
      DoLog(Format("Executando %d bloco(s) PSQL...", static_cast<int>(run.size())));
      ran = ExecutePsqlInBatches(run, progress);
      psqlDone += ran;
    } else if (psql) {
      DoLog(Format("Executando %d bloco(s) PSQL via ISQL nativo...", static_cast<int>(run.size())));
      ran = ExecutePsqlBlocks(run, progress);
      psqlDone += ran;
    } else {
      ran = ExecuteDdlStatements(run, progress);
      ddlDone += ran;
    }
    // A run that stopped early leaves the rest of the script for a later run.
    if (ran < static_cast<int>(run.size())) break;
  }
  // A key this run created makes a contingency index an earlier run left on its columns spare.
  DropSpareContingencyIndices(FAppliedKeys);
  if (StopRequested() && ddlDone + psqlDone < total) {
    const TScriptItem& next = items[static_cast<size_t>(ddlDone + psqlDone)];
    DoLog(
        Format("[CANCELADO] Atualizacao interrompida apos %d de %d comando(s); o proximo seria: %s",
               ddlDone + psqlDone, total, BlockHead(next.Text).c_str()));
  }
  DoLog(kSeparator);
  if (FErrorsList.Count() == 0 && WarningCount() == 0 && !StopRequested())
    DoLog("SUCESSO TOTAL: Todos os comandos foram aplicados sem falhas!");
  if (!FBuildWarnings.empty()) {
    DoLog(Format("AVISO: %d diferenca(s) nao aplicada(s) de proposito:", static_cast<int>(FBuildWarnings.size())));
    for (const auto& warning : FBuildWarnings) DoLog("  -> " + warning);
  }
  if (!FContingencyKeys.empty()) {
    DoLog(Format("AVISO: %d chave(s) PK/FK recusada(s) pelo cliente, com indice de contingencia no lugar:",
                 static_cast<int>(FContingencyKeys.size())));
    for (const auto& key : FContingencyKeys) DoLog("  -> " + key);
  }
  if (FErrorsList.Count() > 0) {
    DoLog(Format("ATENCAO: O script finalizou, mas ocorreram %d falhas:", FErrorsList.Count()));
    for (int i = 0; i < FErrorsList.Count(); ++i) DoLog("  -> " + FErrorsList.Get(i));
    SaveFailureLog();
  }
  DoLog(kSeparator);
}

bool TDBStructureUpdater::PsqlInBatches() const {
  return FPsqlInBatches.value_or(fb::IsServerDatabaseName(FTargetDB->DatabaseName()));
}

int TDBStructureUpdater::ExecutePsqlInBatches(const std::vector<std::string>& ABlocks,
                                              const std::function<void(int)>& AProgress) {
  std::vector<std::string> statements;
  for (const auto& block : ABlocks) statements.push_back(BlockStatement(block));
  TBatchSteps steps;
  steps.OneByOne = [&](const TStatementBatch& ABatch, const std::function<void(int)>& AProgressInBatch) {
    // isql runs the refused blocks, one per transaction where a group of them fails: each
    // refusal a failure entry with isql's own message, as when every block went through isql.
    std::vector<std::string> refused(ABlocks.begin() + static_cast<long>(ABatch.First),
                                     ABlocks.begin() + static_cast<long>(ABatch.End));
    DoLog(Format("Executando %d bloco(s) PSQL via ISQL nativo...", static_cast<int>(refused.size())));
    return static_cast<size_t>(ExecutePsqlBlocks(refused, AProgressInBatch));
  };
  return RunInBatches(statements, steps, AProgress);
}

void TDBStructureUpdater::ExecutarAtualizacaoCompleta() {
  DoLog("Iniciando sincronizacao de estrutura...");
  TStringList script;
  BuildScript(&script);
  if (!HasWorkToApply(&script))
    DoLog("O banco de dados ja esta totalmente atualizado!");
  else
    ExecuteScript(&script);
  DoLog("Atualizacao concluida!");
}
