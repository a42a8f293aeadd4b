#include <ctime>

#include "script/ScriptReader.h"
#include "UDBStructureUpdater.h"
#include "platform/Platform.h"
#include "text/TextRules.h"

namespace {
const char* const kSeparator = "--------------------------------------------------";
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
  TScriptReader reader(
      [this](const std::string& statement) {
        DoLog("Executando DDL: " + statement);
        ExecuteDDL(statement);
      },
      [this](const std::string& reason, const std::string& text) {
        // Text the script does not form into a statement is never run: say so.
        DoLog("[FALHA SCRIPT] " + reason + ": " + text);
        FErrorsList.Add("FALHA SCRIPT: " + reason + ": " + OneLine(text));
      });
  DoProgress(0, lineCount);
  for (int i = 0; i < lineCount; ++i) {
    reader.ReadLine(AScript->Get(i));
    DoProgress(i + 1, lineCount);
  }
  reader.Finish();
  if (reader.Blocks().Count() > 0) {
    DoLog(Format("Executando %d bloco(s) PSQL via ISQL nativo...", reader.Blocks().Count()));
    ExecutePsqlBlocks(reader.Blocks());
  }
  DoLog(kSeparator);
  if (FErrorsList.Count() == 0 && WarningCount() == 0)
    DoLog("SUCESSO TOTAL: Todos os comandos foram aplicados sem falhas!");
  if (!FBuildWarnings.empty()) {
    DoLog(Format("AVISO: %d diferenca(s) nao aplicada(s) de proposito:", static_cast<int>(FBuildWarnings.size())));
    for (const auto& warning : FBuildWarnings) DoLog("  -> " + warning);
  }
  if (!FContingencyKeys.empty()) {
    DoLog(Format("AVISO: %d chave(s) PK/FK recusada(s) pelo cliente, com indice de contingencia no lugar:",
                 WarningCount()));
    for (const auto& key : FContingencyKeys) DoLog("  -> " + key.Statement);
  }
  if (FErrorsList.Count() > 0) {
    DoLog(Format("ATENCAO: O script finalizou, mas ocorreram %d falhas:", FErrorsList.Count()));
    for (int i = 0; i < FErrorsList.Count(); ++i) DoLog("  -> " + FErrorsList.Get(i));
    std::string path = FExecutableFolder + "erros_atualizacao.log";
    FErrorsList.Insert(0, Format("--- ERROS DA ATUALIZACAO EM %s ---",
                                 platform::FormatLocalDateTime(std::time(nullptr)).c_str()));
    FErrorsList.SaveToFile(path);
    DoLog("Log de falhas salvo em: " + path);
  }
  DoLog(kSeparator);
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
