/*
 * Scripts each view of the master that the target lacks or holds differently as a CREATE or ALTER
 * VIEW item in FRoutines, reports names the target gives to a table or procedure through Fail, and
 * hands target views absent from the master to OnlyInTarget.
 */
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
    // A view with no name or no source text has nothing to write and is passed over without a
    // message.
    if (view.Name.empty() || source.empty()) continue;
    // A view cannot take a name the target already uses for a table or procedure, so that case is
    // reported and no script item is made.
    if (FTarget.FindTable(view.Name) || FTarget.FindProcedure(view.Name)) {
      Fail(Format("view %s: no cliente %s e uma %s; nao criada", view.Name.c_str(),
                  view.Name.c_str(), FTarget.FindTable(view.Name) ? "tabela" : "procedure"));
      continue;
    }
    const TRelation* target = FTarget.FindView(view.Name);
    // Names are compared in order, so a renamed or reordered column counts as a difference even
    // when the source text is the same.
    bool sameColumns = target && ColumnNames(*target) == ColumnNames(view);
    // Both sources are trimmed before comparing, so surrounding whitespace alone never produces an
    // ALTER.
    if (target && Trim(target->ViewSource) == source && sameColumns) continue;
    std::string head = QuoteIdentifier(view.Name);
    if (NeedsColumnList(view)) head += " (" + QuoteIdentifiers(ColumnNames(view)) + ")";
    TScriptItem item;
    item.Name = view.Name;
    // For example, a view missing from the target whose column TOTAL is an expression gets "CREATE
    // VIEW", the quoted name, the column list, " AS " and the master's source.
    item.Statements = {{true, (target ? "ALTER VIEW " : "CREATE VIEW ") + head + " AS " + source}};
    item.Provides = {{objectkind::kRelation, view.Name, ""}};
    item.Needs = MasterNeeds(1, view.Name);
    FRoutines.push_back(std::move(item));
    Log((target ? "View diferente: " : "View ausente: ") + view.Name);
  }
  // Nothing is scripted for these views here; each is only passed to OnlyInTarget.
  for (const auto& view : FTarget.Views)
    if (!FMaster.FindRelation(view.Name)) OnlyInTarget("view", view.Name);
}
