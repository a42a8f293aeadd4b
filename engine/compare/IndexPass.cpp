#include "compare/SqlText.h"
#include "compare/TSchemaComparer.h"
#include "script/SqlNames.h"
#include "script/SqlScanner.h"
#include "text/TextRules.h"

namespace {

// True when the whole text is one parenthesised expression, "(...)": the catalog keeps an
// index expression so, and it goes after COMPUTED BY as it is.
bool IsParenthesised(const std::string& AText) {
  if (AText.empty() || AText.front() != '(') return false;
  int depth = 0;
  size_t closedAt = std::string::npos;
  TSqlScanner scanner;
  scanner.Feed(AText, [&](size_t i, char c, TSqlScanner::TState state) {
    if (state != TSqlScanner::TState::Code || closedAt != std::string::npos) return;
    if (c == '(') ++depth;
    if (c == ')' && --depth == 0) closedAt = i;
  });
  return closedAt == AText.size() - 1;
}

std::string CreateIndex(const TIndex& AIndex) {
  std::string unique = AIndex.Unique ? "UNIQUE " : "";
  std::string descending = AIndex.Descending ? "DESCENDING " : "";
  std::string expression = Trim(AIndex.ExpressionSource);
  std::string head =
      Format("CREATE %s%sINDEX %s ON %s", unique.c_str(), descending.c_str(),
             QuoteIdentifier(AIndex.Name).c_str(), QuoteIdentifier(AIndex.Relation).c_str());
  if (!expression.empty())
    return head + " COMPUTED BY " +
           (IsParenthesised(expression) ? expression : "(" + Close(expression, ")"));
  return head + " (" + QuoteIdentifiers(AIndex.Segments) + ")";
}

bool SameIndex(const TIndex& A, const TIndex& B) {
  return A.Relation == B.Relation && A.Unique == B.Unique && A.Descending == B.Descending &&
         Trim(A.ExpressionSource) == Trim(B.ExpressionSource) && A.Segments == B.Segments;
}

}  // namespace

void TSchemaComparer::CompareIndices() {
  using objectkind::kIndex;
  Log("Comparando indices...");
  for (const auto& index : FMaster.Indices) {
    // The keys bring their own indices (the constraint pass).
    if (index.Name.empty() || !index.Constraint.empty()) continue;
    const std::string name = QuoteIdentifier(index.Name);
    const TIndex* target = FTarget.FindIndex(index.Name);
    if (target && target->Constraint.empty() && SameIndex(index, *target) &&
        target->Inactive == index.Inactive)
      continue;
    TScriptItem item;
    item.Name = index.Name;
    item.Provides = {{kIndex, index.Name, ""}};
    // After its columns, and what its expression uses.
    item.Needs = MasterNeeds(6, index.Name);
    item.Needs.push_back({objectkind::kRelation, index.Relation, ""});
    for (const auto& segment : index.Segments)
      item.Needs.push_back({objectkind::kRelation, index.Relation, segment});
    if (target && !target->Constraint.empty()) {
      // The target's index of that name backs a key: the key goes, unless the master has it
      // too (a name the server made is not the same key) or a foreign key of the customer's
      // needs it.
      const TConstraint* key = FTarget.FindConstraint(target->Constraint);
      std::string reason =
          key && MastersOwnKey(key->Name) ? "o master tambem tem a constraint" : "";
      if (key && reason.empty() && DropKeyWithReferences(*key, true, item.Statements, reason)) {
        Log("Constraint do cliente substituida pelo indice: " + key->Name);
        target = nullptr;
      } else {
        Warn(Format("indice %s: no cliente e o indice da constraint %s; nao alterado: %s",
                    index.Name.c_str(), target->Constraint.c_str(), reason.c_str()));
        continue;
      }
    }
    std::string dependents;
    if (target && !SameIndex(index, *target) && TargetDependsOn(10, target->Name, dependents)) {
      Warn(Format("indice %s: diferente no cliente, mas %s depende dele; nao alterado",
                  index.Name.c_str(), dependents.c_str()));
      continue;
    }
    if (target && SameIndex(index, *target)) {
      item.Statements.push_back(
          {false, "ALTER INDEX " + name + (index.Inactive ? " INACTIVE" : " ACTIVE")});
    } else {
      // An index holds no data: a changed one is built again.
      if (target) item.Statements.push_back({false, "DROP INDEX " + name});
      item.Statements.push_back({false, CreateIndex(index)});
      if (index.Inactive) item.Statements.push_back({false, "ALTER INDEX " + name + " INACTIVE"});
    }
    Emit(std::move(item));
    Log((target || FTarget.FindIndex(index.Name) ? "Indice diferente: " : "Indice ausente: ") +
        index.Name);
  }
  for (const auto& index : FTarget.Indices)
    if (index.Constraint.empty() && !FMaster.FindIndex(index.Name))
      OnlyInTarget("indice", index.Name);
}
