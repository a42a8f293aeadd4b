/*
 * Orders the script's items by what each provides and needs, then writes their statements.
 * TProviders counts the items not yet written that make each object or column. An item is ready
 * when no unwritten item other than itself still makes something it needs. WriteTo writes the
 * first ready item in the order of addition, or stubs a waiting item that allows it. If nothing
 * can go, it stubs the first item that can be stubbed; failing that, it writes the first pending
 * item anyway. A stub releases the item's keys so that its dependents can go first, and the item
 * later writes AfterStub.
 */
#include "compare/ScriptPlan.h"

#include "script/ScriptWriter.h"

namespace {

// Stubbed: the stub is written and its keys are released, but AfterStub is still owed.
enum class TState { Pending, Stubbed, Done };

// How many items not yet written make each object, and each column.
class TProviders {
 public:
  void Change(const TObjectKey& AKey, int ADelta) {
    // An empty Field means the whole object; any other value means that column alone.
    if (AKey.Field.empty())
      FWhole[{AKey.Kind, AKey.Name}] += ADelta;
    else
      FFields[AKey] += ADelta;
  }
  // The items not yet written that make what the need names: the whole object, or the column.
  int Count(const TObjectKey& ANeed) const {
    // A column need waits on items that make the whole object as well as on items that make that
    // column; for example, need T.X counts both a pending CREATE of T and an item that adds T.X. A
    // whole-object need counts only whole-object makers.
    int count = Find(FWhole, {ANeed.Kind, ANeed.Name});
    if (!ANeed.Field.empty()) count += Find(FFields, ANeed);
    return count;
  }

 private:
  template <class K>
  static int Find(const std::map<K, int>& AMap, const K& AKey) {
    auto found = AMap.find(AKey);
    return found == AMap.end() ? 0 : found->second;
  }
  std::map<std::pair<int, std::string>, int> FWhole;
  std::map<TObjectKey, int> FFields;
};

}  // namespace

void WriteStatements(TStrings& AScript, const std::vector<TScriptStatement>& AStatements) {
  for (const auto& statement : AStatements) {
    if (statement.Psql) {
      // PSQL statements go in as blocks; others are either a single Text or several Lines.
      AddPsqlBlock(AScript, statement.Text);
    } else if (statement.Lines.empty()) {
      AddStatement(AScript, statement.Text);
    } else {
      // Every line but the last goes in as it is; the last one ends the statement.
      for (size_t i = 0; i + 1 < statement.Lines.size(); ++i) AScript.Add(statement.Lines[i]);
      AddStatement(AScript, statement.Lines.back());
    }
  }
}

void TScriptPlan::Add(TScriptItem AItem) {
  FItems.push_back(std::move(AItem));
}

void TScriptPlan::WriteTo(TStrings& AScript, const std::function<void(const std::string&)>& ALog) {
  const size_t count = FItems.size();
  TProviders providers;
  for (const auto& item : FItems)
    for (const auto& key : item.Provides) providers.Change(key, +1);
  std::vector<TState> state(count, TState::Pending);

  // An item's own keys count while it is pending: a table does not wait for itself.
  auto met = [&](size_t AIndex, const std::vector<TObjectKey>& ANeeds) {
    const TScriptItem& item = FItems[AIndex];
    for (const auto& need : ANeeds) {
      int own = 0;
      // An item's own keys are subtracted only while it is pending, because a stub has already
      // released them. For example, an item that makes table T and needs column T.X counts 1 - 1 =
      // 0, so it is met.
      if (state[AIndex] == TState::Pending)
        for (const auto& key : item.Provides)
          if (key.Kind == need.Kind && key.Name == need.Name &&
              (key.Field.empty() || key.Field == need.Field))
            ++own;
      if (providers.Count(need) - own > 0) return false;
    }
    return true;
  };
  auto release = [&](size_t AIndex) {
    for (const auto& key : FItems[AIndex].Provides) providers.Change(key, -1);
  };
  auto finish = [&](size_t AIndex) {
    const TScriptItem& item = FItems[AIndex];
    // A stubbed item writes AfterStub in place of Statements.
    WriteStatements(AScript, state[AIndex] == TState::Stubbed ? item.AfterStub : item.Statements);
    // Only a pending item still holds keys to release, because stub has already released its keys.
    if (state[AIndex] == TState::Pending) release(AIndex);
    state[AIndex] = TState::Done;
  };
  auto stub = [&](size_t AIndex) {
    WriteStatements(AScript, FItems[AIndex].Stub);
    release(AIndex);
    state[AIndex] = TState::Stubbed;
  };
  auto canStub = [&](size_t AIndex) {
    // A stub has needs of its own, such as its parameter types, which must already be met.
    return state[AIndex] == TState::Pending && !FItems[AIndex].Stub.empty() &&
           met(AIndex, FItems[AIndex].StubNeeds);
  };

  // The lowest index not yet done, so each scan skips the finished front.
  size_t first = 0;
  for (size_t done = 0; done < count;) {
    while (first < count && state[first] == TState::Done) ++first;
    bool progressed = false;
    // Each scan stops after one step and starts again from first, so the earliest item that has
    // become ready always goes next and the order of the passes is kept.
    for (size_t i = first; i < count && !progressed; ++i) {
      if (state[i] == TState::Done) continue;
      if (met(i, FItems[i].Needs)) {
        finish(i);
        ++done;
        progressed = true;
      } else if (FItems[i].StubWhenWaiting && canStub(i)) {
        stub(i);
        progressed = true;
      }
    }
    if (progressed) continue;
    // A cycle: the first item that can be stubbed is, and the others follow it.
    for (size_t i = first; i < count && !progressed; ++i)
      if (canStub(i)) {
        ALog("Dependencia circular; criada em duas etapas: " + FItems[i].Name);
        stub(i);
        progressed = true;
      }
    if (progressed) continue;
    // No item can go and none can be stubbed: the first pending item is written with its needs
    // unmet, and the log names it.
    ALog("Dependencia circular sem solucao; escrito na ordem dos passos: " + FItems[first].Name);
    finish(first);
    ++done;
  }
  // Cleared so that a later Add starts a new plan.
  FItems.clear();
}
