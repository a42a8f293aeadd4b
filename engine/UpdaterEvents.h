#pragma once

#include <functional>
#include <string>

// One log line.
using TDBStructureUpdaterLogEvent = std::function<void(const std::string& AText)>;
// Progress: AValue counts from 0 up to AMaxValue.
using TDBStructureUpdaterProgressEvent = std::function<void(int AValue, int AMaxValue)>;

// The phases of an update, in the order a run goes through them.
enum class TUpdatePhase {
  Comparing,    // reading both catalogs and writing the script
  BackingUp,    // the target's backup before the first statement (ADetail: its size so far)
  ApplyingDdl,  // the script's DDL statements, through the client library
  RunningPsql,  // the script's PSQL blocks, through isql (or in batches through the client library)
  Syncing,      // the reference rows of one table (ADetail names it)
  Verifying,    // the target read back and compared with the master once more
};

// Where a run stands: the phase, what it is about (a table's name while syncing), and how far
// it has come (AValue of AMaxValue; both 0 when the phase has no count).
using TDBStructureUpdaterStageEvent =
    std::function<void(TUpdatePhase APhase, const std::string& ADetail, int AValue, int AMaxValue)>;
