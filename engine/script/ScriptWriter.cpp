#include "script/ScriptFormat.h"
#include "UDBStructureUpdater.h"
#include "text/TextRules.h"

void TDBStructureUpdater::AddStatement(TStrings& AScript, const std::string& AStatement) {
  std::string text = Trim(AStatement);
  if (text.empty()) return;
  AScript.Add(text + ";");
  AScript.Add("");
}

void TDBStructureUpdater::AddPsqlBlock(TStrings& AScript, const std::string& ABlock) {
  std::string text = Trim(ABlock);
  if (text.empty()) return;
  AScript.Add(kBeginPsqlMarker);
  AScript.Add(text);
  AScript.Add(kEndPsqlMarker);
  AScript.Add("");
}
