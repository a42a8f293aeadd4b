#pragma once

// Internal to the comparison: the update script as a list of items, each with the objects it
// makes or changes and the objects it needs, written out so that every item comes after the
// items that make what it needs and otherwise in the order the passes made them.
//
// The script runs in its own order, DDL statements and PSQL blocks alike, so this order is
// the only thing that keeps a computed column from being created before the function it
// calls, or a function from being changed before the package it calls.

#include <compare>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "text/TStrings.h"

// The kinds of object an item makes or needs. Tables and views share one namespace; a
// package's header and body are apart, since a caller needs only the header.
namespace objectkind {
constexpr int kRelation = 0;
constexpr int kTrigger = 2;
constexpr int kProcedure = 5;
constexpr int kException = 7;
constexpr int kDomain = 9;
constexpr int kIndex = 10;
constexpr int kRole = 13;
constexpr int kGenerator = 14;
constexpr int kFunction = 15;  // PSQL, external and UDF alike
constexpr int kCollation = 17;
constexpr int kPackageHeader = 18;
constexpr int kPackageBody = 19;
// A primary or unique key, named by its table and columns ("T(A,B)"): what a foreign key needs.
constexpr int kKeyColumns = 1000;
}  // namespace objectkind

// One object, or one column of a relation (Field).
struct TObjectKey {
  int Kind = 0;
  std::string Name;
  std::string Field;  // empty: the whole object
  auto operator<=>(const TObjectKey&) const = default;
};

struct TScriptStatement {
  TScriptStatement(bool APsql, std::string AText) : Psql(APsql), Text(std::move(AText)) {}
  // A DDL statement written as several lines of the script (a table's columns one a line).
  explicit TScriptStatement(std::vector<std::string> ALines) : Lines(std::move(ALines)) {}

  bool Psql = false;  // a block for isql; otherwise a DDL statement
  std::string Text;   // unused when Lines has any
  std::vector<std::string> Lines;
};

struct TScriptItem {
  std::string Name;  // what a log line about its place names
  std::vector<TScriptStatement> Statements;
  // The members from here on may be left out of an initializer list.
  std::vector<TObjectKey> Provides{};
  // What must exist first: the item waits for every item that provides the whole object, or
  // (for a column) the column or its whole relation. What no item provides is there already.
  std::vector<TObjectKey> Needs{};
  // A way to come first when the item cannot wait: the stub makes what the item provides (a
  // routine with an empty body, a table with its computed columns yet uncomputed) and needs
  // only StubNeeds; AfterStub completes it once Needs are met.
  std::vector<TScriptStatement> Stub{};
  std::vector<TObjectKey> StubNeeds{};
  std::vector<TScriptStatement> AfterStub{};
  // True: the stub goes in the item's own place whenever the item would wait; false: only to
  // break a cycle.
  bool StubWhenWaiting = false;
};

// Writes statements to a script, each through AddStatement or AddPsqlBlock.
void WriteStatements(TStrings& AScript, const std::vector<TScriptStatement>& AStatements);

class TScriptPlan {
 public:
  void Add(TScriptItem AItem);
  // The items added so far, in the order added, handed over unwritten.
  std::vector<TScriptItem> TakeItems() { return std::exchange(FItems, {}); }

  // Writes every item, each statement through AddStatement or AddPsqlBlock: at each step
  // the first item (in the order added) whose needs are met. When a cycle leaves none, the
  // first item with a stub is stubbed; failing that, the first item is written as it is and
  // the server decides. ALog hears of both.
  void WriteTo(TStrings& AScript, const std::function<void(const std::string&)>& ALog);

 private:
  std::vector<TScriptItem> FItems;
};
