#include "compare/TSchemaComparer.h"
#include "script/ScriptWriter.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

void TSchemaComparer::CompareIndices() {
  Log("Comparando indices...");
  for (const auto& index : FMaster.Indices) {
    // The keys bring their own indices (the constraint pass).
    if (index.Name.empty() || !index.Constraint.empty()) continue;
    // An index of that name counts as present, whatever its table, columns or flags.
    if (FTarget.FindIndex(index.Name)) continue;
    std::string unique = index.Unique ? "UNIQUE " : "";
    std::string descending = index.Descending ? "DESCENDING " : "";
    std::string expression = Trim(index.ExpressionSource);
    std::string statement;
    if (!expression.empty()) {
      statement = Format("CREATE %s%sINDEX %s ON %s COMPUTED BY (%s)", unique.c_str(), descending.c_str(),
                         QuoteIdentifier(index.Name).c_str(), QuoteIdentifier(index.Relation).c_str(),
                         expression.c_str());
    } else {
      statement = Format("CREATE %s%sINDEX %s ON %s (%s)", unique.c_str(), descending.c_str(),
                         QuoteIdentifier(index.Name).c_str(), QuoteIdentifier(index.Relation).c_str(),
                         QuoteIdentifiers(index.Segments).c_str());
    }
    AddStatement(FScript, statement);
    Log("Indice ausente: " + index.Name);
  }
}
