#include "compare/TSchemaComparer.h"
#include "script/ScriptWriter.h"
#include "script/SqlNames.h"

void TSchemaComparer::CompareGenerators() {
  Log("Comparando generators/sequences...");
  for (const auto& generator : FMaster.Generators) {
    const std::string& name = generator.Name;
    // An existing generator's value is the customer's: it is never changed.
    if (name.empty() || IsSystemName(name) || FTarget.FindGenerator(name)) continue;
    std::string statement = "CREATE GENERATOR " + QuoteIdentifier(name);
    if (generator.InitialValue != 0) statement += " START WITH " + std::to_string(generator.InitialValue);
    if (generator.Increment != 1) statement += " INCREMENT BY " + std::to_string(generator.Increment);
    AddStatement(FScript, statement);
    Log("Generator ausente: " + name);
  }
  for (const auto& generator : FTarget.Generators)
    if (!IsSystemName(generator.Name) && !FMaster.FindGenerator(generator.Name))
      OnlyInTarget("generator", generator.Name);
}
