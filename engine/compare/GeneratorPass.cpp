/*
 * Creates the master's generators that the target lacks, with the master's start value and step.
 * For existing ones only the step changes; a differing start value is warned about, and
 * target-only generators are reported.
 */
#include "compare/TSchemaComparer.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

void TSchemaComparer::CompareGenerators() {
  Log("Comparando generators/sequences...");
  for (const auto& generator : FMaster.Generators) {
    const std::string& name = generator.Name;
    // Unnamed and system generators are skipped.
    if (name.empty() || IsSystemName(name)) continue;
    const TObjectKey self{objectkind::kGenerator, name, ""};
    const TGenerator* target = FTarget.FindGenerator(name);
    if (!target) {
      std::string statement = "CREATE GENERATOR " + QuoteIdentifier(name);
      // Defaults are left out: START WITH only when not 0, INCREMENT BY only when not 1; e.g.
      // start 100, step 1 gives CREATE GENERATOR <name> START WITH 100.
      if (generator.InitialValue != 0)
        statement += " START WITH " + std::to_string(generator.InitialValue);
      if (generator.Increment != 1)
        statement += " INCREMENT BY " + std::to_string(generator.Increment);
      EmitDdl(statement, {self});
      Log("Generator ausente: " + name);
      continue;
    }
    // An existing generator's value is the customer's: only its step changes.
    if (target->Increment != generator.Increment) {
      EmitDdl("ALTER SEQUENCE " + QuoteIdentifier(name) + " INCREMENT BY " +
                  std::to_string(generator.Increment),
              {self});
      Log("Generator diferente: " + name);
    }
    // Firebird 3 sets the start value only together with the current one (RESTART WITH).
    if (target->InitialValue != generator.InitialValue)
      Warn(
          Format("generator %s: START WITH %lld no cliente, %lld no master; nao alterado, o valor "
                 "atual e do cliente",
                 name.c_str(), static_cast<long long>(target->InitialValue),
                 static_cast<long long>(generator.InitialValue)));
  }
  for (const auto& generator : FTarget.Generators)
    if (!IsSystemName(generator.Name) && !FMaster.FindGenerator(generator.Name))
      OnlyInTarget("generator", generator.Name);
}
