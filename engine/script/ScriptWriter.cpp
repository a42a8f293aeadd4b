/*
 * Writes statements and PSQL blocks in the forms TScriptReader splits back: a code ";" ends a
 * statement, and marker lines enclose a block.
 */
#include "script/ScriptWriter.h"

#include "script/ScriptFormat.h"
#include "script/SqlScanner.h"
#include "text/TextRules.h"

void AddStatement(TStrings& AScript, const std::string& AStatement) {
  std::string text = Trim(AStatement);
  if (text.empty()) return;
  // An open "--" comment or literal would swallow a ";" on its own line.
  AScript.Add(text + (EndsOpen(text) ? "\n;" : ";"));
  AScript.Add("");
}

void AddPsqlBlock(TStrings& AScript, const std::string& ABlock) {
  std::string text = Trim(ABlock);
  if (text.empty()) return;
  AScript.Add(kBeginPsqlMarker);
  AScript.Add(text);
  AScript.Add(kEndPsqlMarker);
  AScript.Add("");
}
