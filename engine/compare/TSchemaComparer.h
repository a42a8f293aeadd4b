#pragma once

#include <functional>
#include <string>
#include <vector>

#include "UpdaterEvents.h"
#include "catalog/TCatalog.h"
#include "text/TStrings.h"

// What the comparison may need to know of the target's rows: whether a table has any, and
// how many rows hold NULL in a column. Unset, a table counts as empty.
struct TTargetRows {
  std::function<bool(const std::string& ATable)> HasRows;
  std::function<long long(const std::string& ATable, const std::string& AColumn)> NullCount;
};

// Compares the catalog of the master with that of the target and appends to the update script
// what the target lacks or holds in another form, pass by pass in a fixed order: domains,
// exceptions, generators, tables and columns, views, procedures, functions and packages,
// indices, keys and checks, triggers, comments. A pure function of the two models (and of
// the answers about the target's rows): it reads no database.
//
// It never writes what drops a customer's data: no DROP TABLE, no DROP COLUMN, no narrowing.
// Every difference it finds is logged. A change it will not make (a narrowing, a NOT NULL
// the rows forbid) is a warning; an object it cannot write at all (a type it does not
// render, a trigger of an unknown kind) is left out whole, never half-written, and is a
// failure. Objects only the target has are listed and left alone.
class TSchemaComparer {
 public:
  TSchemaComparer(const TCatalog& AMaster, const TCatalog& ATarget, TStrings& AScript,
                  TDBStructureUpdaterLogEvent AOnLog, TDBStructureUpdaterProgressEvent AOnProgress,
                  TTargetRows ATargetRows = {});

  // Runs every pass; progress runs over the master's tables.
  void Run();
  const std::vector<std::string>& Failures() const { return FFailures; }
  const std::vector<std::string>& Warnings() const { return FWarnings; }

 private:
  // One PSQL object to write (a view, a routine, a package), held until all are known, so
  // that they are written in the order their dependencies need.
  struct TRoutineBlock {
    int Kind;              // the catalog's object type: 1 view, 5 procedure, 15 function,
                           // 18 package header, 19 package body
    std::string Name;
    bool New;              // the target has no object of this name yet
    std::string Text;      // the statement
    std::string StubText;  // for a new procedure or function: its header with an empty body
    std::string AfterStub; // the statement once the stub exists
  };

  void CompareDomains();
  void CompareExceptions();
  void CompareGenerators();
  void CompareTables();
  void CompareTable(const TRelation& ATable);
  void AddCreateTable(const TRelation& ATable);
  void CompareTableFields(const TRelation& ATable, const TRelation& ATargetRelation);
  void CompareColumn(const TRelation& ATable, const TColumn& AColumn, const TRelation& ATargetTable,
                     const TColumn& ATargetColumn);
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

  void Log(const std::string& AText);
  void Progress(int AValue, int AMaxValue);
  void Fail(const std::string& AEntry);
  void Warn(const std::string& AEntry);
  void OnlyInTarget(const std::string& AKind, const std::string& AName);
  // True when the target has a key of this type on this table with exactly these columns.
  bool ConstraintOnFieldsExists(const std::string& ATable, const std::string& AType,
                                const std::vector<std::string>& AColumns) const;
  bool TargetHasRows(const std::string& ATable) const;
  const std::string& TargetCharSet() const { return FTarget.DefaultCharSet; }

  const TCatalog& FMaster;
  const TCatalog& FTarget;
  TStrings& FScript;
  TDBStructureUpdaterLogEvent FOnLog;
  TDBStructureUpdaterProgressEvent FOnProgress;
  TTargetRows FTargetRows;
  std::vector<std::string> FFailures;
  std::vector<std::string> FWarnings;
  std::vector<TRoutineBlock> FRoutines;
};

// True for names the server keeps for itself: "RDB$" at the start, in any letter case.
bool IsSystemName(const std::string& AName);
