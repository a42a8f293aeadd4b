#include "compare/TSchemaComparer.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

namespace {

std::vector<std::string> ColumnNames(const TRelation& AView) {
  std::vector<std::string> names;
  for (const auto& column : AView.Columns) names.push_back(column.Name);
  return names;
}

// A view whose columns take the names of the columns they select needs no column list; any
// other (an expression, a new name) has it written, so the target's columns are the master's.
bool NeedsColumnList(const TRelation& AView) {
  for (const auto& column : AView.Columns)
    if (column.BaseField != column.Name) return true;
  return false;
}

}  // namespace

void TSchemaComparer::CompareViews() {
  Log("Comparando views...");
  for (const auto& view : FMaster.Views) {
    std::string source = Trim(view.ViewSource);
    const TRelation* target = FTarget.FindRelation(view.Name);
    std::string targetSource = target ? Trim(target->ViewSource) : std::string();
    if (view.Name.empty() || source.empty()) continue;
    bool sameColumns = target && ColumnNames(*target) == ColumnNames(view);
    if (targetSource == source && sameColumns) continue;
    std::string head = QuoteIdentifier(view.Name);
    if (NeedsColumnList(view)) head += " (" + QuoteIdentifiers(ColumnNames(view)) + ")";
    bool missing = targetSource.empty();
    FRoutines.push_back({1, view.Name, missing, (missing ? "CREATE VIEW " : "ALTER VIEW ") + head + " AS " + source, "", ""});
    Log((missing ? "View ausente: " : "View diferente: ") + view.Name);
  }
  for (const auto& view : FTarget.Views)
    if (!FMaster.FindRelation(view.Name)) OnlyInTarget("view", view.Name);
}
