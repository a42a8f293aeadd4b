#include "compare/TSchemaComparer.h"
#include "script/ScriptWriter.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

void TSchemaComparer::CompareViews() {
  Log("Comparando views...");
  for (const auto& view : FMaster.Views) {
    std::string source = Trim(view.ViewSource);
    const TRelation* target = FTarget.FindRelation(view.Name);
    std::string targetSource = target ? Trim(target->ViewSource) : std::string();
    if (view.Name.empty() || source.empty() || targetSource == source) continue;
    if (targetSource.empty()) {
      AddPsqlBlock(FScript, Format("CREATE VIEW %s AS %s", QuoteIdentifier(view.Name).c_str(), source.c_str()));
      Log("View ausente: " + view.Name);
    } else {
      AddPsqlBlock(FScript, Format("ALTER VIEW %s AS %s", QuoteIdentifier(view.Name).c_str(), source.c_str()));
      Log("View diferente: " + view.Name);
    }
  }
}
