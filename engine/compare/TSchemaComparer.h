#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "UpdaterEvents.h"
#include "catalog/TCatalog.h"
#include "compare/ScriptPlan.h"
#include "text/TStrings.h"

// What the comparison may need to know of the target's rows: whether a table has any, and
// how many rows hold NULL in a column. Unset, a table counts as empty.
struct TTargetRows {
  std::function<bool(const std::string& ATable)> HasRows;
  std::function<long long(const std::string& ATable, const std::string& AColumn)> NullCount;
};

// Compares the catalog of the master with that of the target and appends to the update script
// what the target lacks or holds in another form, pass by pass in a fixed order: collations,
// roles, domains, exceptions, generators, UDFs, tables and columns, views, procedures,
// functions and packages, indices, keys and checks, triggers, comments, permissions, database
// settings. The script is written once every pass has run, in the passes' order except
// where an item needs what a later one makes (ScriptPlan.h): a computed column after the
// function it calls, a function after the package it calls. A pure function of the two
// models (and of the answers about the target's rows): it reads no database.
//
// It never writes what drops a customer's data: no DROP TABLE, no DROP COLUMN, no narrowing.
// Nor does it drop an object that holds something the master's lacks (a package with routines
// of the customer's own) or that something of the customer's depends on. Every difference it
// finds is logged. A change it will not make (a narrowing, a NOT NULL the rows forbid, what
// Firebird cannot change in place) is a warning; an object it cannot write at all (a type it
// does not render, a trigger of an unknown kind) is left out whole, never half-written, and
// is a failure. Objects only the target has are listed and left alone.
class TSchemaComparer {
 public:
  TSchemaComparer(const TCatalog& AMaster, const TCatalog& ATarget, TStrings& AScript,
                  TDBStructureUpdaterLogEvent AOnLog, TDBStructureUpdaterProgressEvent AOnProgress,
                  TTargetRows ATargetRows = {});

  // Where the comparison stands, as it goes: passes and master tables compared (AValue) of
  // all there are (AMaxValue).
  using TStepEvent = std::function<void(int AValue, int AMaxValue)>;
  // AOnStep is told after each pass and as each master table comes; AStopped is asked at the
  // same points, and once it answers true Run ends there, writing nothing.
  void SetSteps(TStepEvent AOnStep, std::function<bool()> AStopped) {
    FOnStep = std::move(AOnStep);
    FStopped = std::move(AStopped);
  }

  // Runs every pass; progress runs over the master's tables. A stop leaves the script as it
  // was: nothing of an unfinished comparison is written.
  void Run();
  bool Stopped() const { return FWasStopped; }
  // Runs every pass and hands over the script's items unwritten, in the passes' order: what
  // the comparison finds still to do, item by item. The script is left as it is; a stop hands
  // over nothing.
  std::vector<TScriptItem> Differences();
  const std::vector<std::string>& Failures() const { return FFailures; }
  const std::vector<std::string>& Warnings() const { return FWarnings; }

 private:
  // Runs every pass into the plan; false when a stop ended it (the plan is then empty).
  bool RunPasses();
  void CompareDatabase();
  void CompareCollations();
  void CompareRoles();
  void CompareDomains();
  void CompareExceptions();
  void CompareGenerators();
  void CompareUdfs();
  void CompareTables();
  void CompareTable(const TRelation& ATable);
  void AddCreateTable(const TRelation& ATable);
  void CompareTableFields(const TRelation& ATable, const TRelation& ATargetRelation);
  void CompareColumn(const TRelation& ATable, const TColumn& AColumn, const TColumn& ATargetColumn);
  // A computed column: its expression and its result type.
  void CompareComputedColumn(const TRelation& ATable, const TColumn& AColumn,
                             const TDomain& AMasterDomain, const TDomain& ATargetDomain);
  void ComparePositions(const TRelation& ATable, const TRelation& ATargetRelation,
                        const std::vector<std::string>& AAdded);
  void CompareViews();
  void CompareProcedures();
  void CompareFunctions();
  void ComparePackages();
  void WriteRoutines();
  void CompareIndices();
  void CompareConstraints();
  void CompareChecks();
  void CompareTriggers();
  void CompareComments();
  void CompareGrants();

  // The script's items, written out in order once every pass has run.
  void Emit(TScriptItem AItem);
  void EmitDdl(const std::string& AText, std::vector<TObjectKey> AProvides = {},
               std::vector<TObjectKey> ANeeds = {});
  // What the master's object (of a dependency type: 1 view, 2 trigger, 3 computed column's
  // domain, 4 domain's check, 5 procedure, 6 index expression, 15 function, 18/19 package)
  // uses, as keys of the script's items.
  std::vector<TObjectKey> MasterNeeds(int ADependentType, const std::string& AName) const;
  // The user domain and collations a master column or parameter is typed with.
  std::vector<TObjectKey> TypeNeeds(const std::string& ADomain, int ACollationId) const;
  // What a routine's parameters are typed with: their TypeNeeds, and the column a TYPE OF
  // COLUMN names.
  std::vector<TObjectKey> ParameterNeeds(const std::vector<TParameter>& AParameters) const;
  // True when something of the target's depends on the object (of a dependency type: 10
  // index, 15 function); ADependents then names them.
  bool TargetDependsOn(int ADependedOnType, const std::string& AName,
                       std::string& ADependents) const;

  // Keys of the target on columns whose type changes: they and the foreign keys that refer to
  // them are dropped before the change (Firebird refuses it under a key) and added again by
  // the constraint pass. Returns the drops; empty when a key cannot go (a customer's foreign
  // key would be left without its key, or with a column of another type than the key's), which
  // AReason then says.
  std::vector<TScriptStatement> DropKeysOn(const std::string& ATable,
                                           const std::vector<std::string>& AColumns,
                                           std::string& AReason);
  // Drops a target key and the foreign keys that refer to it, unless a foreign key of the
  // customer's could not come back afterwards: no key on the columns it refers to, or columns
  // of other types (AReason says which). AReplaced:
  // the master's definition takes its place, so the constraint pass does not add it back.
  bool DropKeyWithReferences(const TConstraint& AKey, bool AReplaced,
                             std::vector<TScriptStatement>& AStatements, std::string& AReason);
  // The keys dropped so far, to be put back when a change that dropped more is given up.
  struct TDroppedKeys {
    std::map<std::string, const TConstraint*> Dropped;
    std::set<std::string> Replaced;
  };
  TDroppedKeys SaveDroppedKeys() const { return {FDroppedKeys, FReplacedKeys}; }
  void RestoreDroppedKeys(TDroppedKeys AState) {
    FDroppedKeys = std::move(AState.Dropped);
    FReplacedKeys = std::move(AState.Replaced);
  }
  // True when the master has a constraint of this name of its own: a name the server made
  // (INTEG_n) names unrelated keys in two databases.
  bool MastersOwnKey(const std::string& AName) const;
  // True when the table will have a primary or unique key on exactly these columns once the
  // script has run: the master's, or one of the target's that stays or comes back.
  bool KeyedAfterUpdate(const std::string& ATable, const std::vector<std::string>& AColumns) const;
  // "ALTER TABLE ... ADD ..." of a key as an item, after its columns and the key it refers to.
  void EmitAddKey(const TCatalog& ACatalog, const TConstraint& AKey);
  void Log(const std::string& AText);
  void Progress(int AValue, int AMaxValue);
  // One more pass or table compared: the step event, and whether a stop was asked for.
  void Step();
  void Fail(const std::string& AEntry);
  void Warn(const std::string& AEntry);
  void OnlyInTarget(const std::string& AKind, const std::string& AName);
  bool TargetHasRows(const std::string& ATable) const;
  const std::string& TargetCharSet() const { return FTarget.DefaultCharSet; }

  const TCatalog& FMaster;
  const TCatalog& FTarget;
  TStrings& FScript;
  TDBStructureUpdaterLogEvent FOnLog;
  TDBStructureUpdaterProgressEvent FOnProgress;
  TStepEvent FOnStep;
  std::function<bool()> FStopped;
  bool FWasStopped = false;
  int FStepsDone = 0;
  int FStepCount = 0;
  TTargetRows FTargetRows;
  std::vector<std::string> FFailures;
  std::vector<std::string> FWarnings;
  TScriptPlan FPlan;
  // The views, routines and packages, held until the keys are written: a routine's plan may
  // name an index.
  std::vector<TScriptItem> FRoutines;
  std::multimap<std::pair<int, std::string>, const TDependency*> FMasterUses;
  // Target keys the script drops, by name; the constraint pass adds each again (the master's
  // definition, or the customer's own when the master has none).
  std::map<std::string, const TConstraint*> FDroppedKeys;
  std::set<std::string> FReplacedKeys;
  // Target keys found to be a master key under another name: not the target's alone.
  std::set<std::string> FMatchedTargetKeys;
};

// True for names the server keeps for itself: "RDB$" at the start, in any letter case.
bool IsSystemName(const std::string& AName);
