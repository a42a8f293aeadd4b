#include "compare/TSchemaComparer.h"
#include "script/ScriptWriter.h"
#include "script/SqlNames.h"

void TSchemaComparer::CompareGenerators() {
  Log("Comparando generators/sequences...");
  for (const auto& generator : FMaster.Generators) {
    const std::string& name = generator.Name;
    if (name.empty() || IsSystemName(name) || FTarget.FindGenerator(name)) continue;
    AddStatement(FScript, "CREATE GENERATOR " + QuoteIdentifier(name));
    Log("Generator ausente: " + name);
  }
}
