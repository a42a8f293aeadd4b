#include "script/ScriptFormat.h"
#include "script/SqlScanner.h"
#include "UDBStructureUpdater.h"
#include "text/TextRules.h"

void TDBStructureUpdater::AddStatement(TStrings& AScript, const std::string& AStatement) {
  std::string text = Trim(AStatement);
  if (text.empty()) return;
  // A statement that ends in a "--" comment takes its terminator on the next line.
  AScript.Add(text + (EndsOpen(text) ? "\n;" : ";"));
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
