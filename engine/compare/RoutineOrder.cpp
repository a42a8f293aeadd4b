#include <map>
#include <set>

#include "compare/TSchemaComparer.h"
#include "script/ScriptWriter.h"

namespace {

// The namespace an object of a dependency's type lives in: tables and views share one.
int Family(int AType) {
  switch (AType) {
    case 0:
    case 1:
      return 0;
    case 18:
    case 19:
      return 18;
    default:
      return AType;
  }
}

}  // namespace

// Views and routines run in one isql batch after the DDL, in the order written here: an object
// comes after the new objects it uses. Where new procedures or functions use each other in a
// cycle, one of them is first created with an empty body and given its real one in its turn.
void TSchemaComparer::WriteRoutines() {
  const size_t count = FRoutines.size();
  std::map<std::pair<int, std::string>, std::vector<size_t>> byKey;
  for (size_t i = 0; i < count; ++i) byKey[{Family(FRoutines[i].Kind), FRoutines[i].Name}].push_back(i);

  // needs[i]: the blocks that must come before block i.
  std::vector<std::set<size_t>> needs(count);
  for (const auto& dependency : FMaster.Dependencies) {
    auto dependents = byKey.find({Family(dependency.DependentType), dependency.Dependent});
    auto dependedOn = byKey.find({Family(dependency.DependedOnType), dependency.DependedOn});
    if (dependents == byKey.end() || dependedOn == byKey.end()) continue;
    for (size_t dependent : dependents->second)
      for (size_t used : dependedOn->second)
        // Only what the target does not have yet must come first.
        if (dependent != used && FRoutines[used].New) needs[dependent].insert(used);
  }
  // A package's body comes after its header.
  for (size_t i = 0; i < count; ++i)
    if (FRoutines[i].Kind == 19)
      for (size_t j : byKey[{18, FRoutines[i].Name}])
        if (FRoutines[j].Kind == 18) needs[i].insert(j);

  std::vector<bool> written(count, false), stubbed(count, false);
  auto ready = [&](size_t i) {
    for (size_t need : needs[i])
      if (!written[need] && !stubbed[need]) return false;
    return true;
  };
  for (size_t done = 0; done < count;) {
    size_t next = count;
    for (size_t i = 0; i < count && next == count; ++i)
      if (!written[i] && ready(i)) next = i;
    if (next == count) {
      // A cycle: the first new procedure or function in it is declared with an empty body.
      size_t stub = count;
      for (size_t i = 0; i < count && stub == count; ++i)
        if (!written[i] && !stubbed[i] && !FRoutines[i].StubText.empty()) stub = i;
      if (stub == count) {
        // Nothing can break it: the rest goes in name order and the server decides.
        for (size_t i = 0; i < count; ++i) needs[i].clear();
        continue;
      }
      AddPsqlBlock(FScript, FRoutines[stub].StubText);
      Log("Dependencia circular; criada em duas etapas: " + FRoutines[stub].Name);
      stubbed[stub] = true;
      continue;
    }
    AddPsqlBlock(FScript, stubbed[next] ? FRoutines[next].AfterStub : FRoutines[next].Text);
    written[next] = true;
    ++done;
  }
  FRoutines.clear();
}
