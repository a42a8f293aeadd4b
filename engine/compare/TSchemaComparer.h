#pragma once

#include <string>
#include <vector>

#include "UpdaterEvents.h"
#include "catalog/TCatalog.h"
#include "text/TStrings.h"

// Compares the catalog of the master with that of the target and appends to the update script
// what the target lacks or holds in another form, pass by pass in a fixed order: generators,
// tables and columns, views, procedures, indices, keys, triggers. A pure function of the two
// models: it reads no database, so it can be run on models made in memory.
//
// Every difference it writes is logged. An object it cannot write (a type it does not render,
// a trigger of an unknown kind) is left out whole, never half-written, and becomes a failure
// entry; the passes go on with the next object.
class TSchemaComparer {
 public:
  TSchemaComparer(const TCatalog& AMaster, const TCatalog& ATarget, TStrings& AScript,
                  TDBStructureUpdaterLogEvent AOnLog, TDBStructureUpdaterProgressEvent AOnProgress);

  // Runs every pass; progress runs over the master's tables.
  void Run();
  // What could not be written, one entry each.
  const std::vector<std::string>& Failures() const { return FFailures; }

 private:
  void CompareGenerators();
  void CompareTables();
  void CompareTable(const TRelation& ATable);
  void AddCreateTable(const TRelation& ATable);
  void CompareTableFields(const TRelation& ATable, const TRelation& ATargetRelation);
  void CompareViews();
  void CompareProcedures();
  void CompareIndices();
  void CompareConstraints();
  void CompareTriggers();

  void Log(const std::string& AText);
  void Progress(int AValue, int AMaxValue);
  void Fail(const std::string& AEntry);
  // True when the target has a key of this type on this table with exactly these columns.
  bool ConstraintOnFieldsExists(const std::string& ATable, const std::string& AType,
                                const std::vector<std::string>& AColumns) const;

  const TCatalog& FMaster;
  const TCatalog& FTarget;
  TStrings& FScript;
  TDBStructureUpdaterLogEvent FOnLog;
  TDBStructureUpdaterProgressEvent FOnProgress;
  std::vector<std::string> FFailures;
};

// True for names the server keeps for itself: "RDB$" at the start, in any letter case.
bool IsSystemName(const std::string& AName);
