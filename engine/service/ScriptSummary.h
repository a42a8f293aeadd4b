#pragma once

#include <string>
#include <utility>
#include <vector>

#include "text/TStrings.h"

// What an update script would do, counted: its DDL statements and its PSQL blocks, each by
// kind (the statement's leading keywords, such as "CREATE TABLE" or "ALTER TABLE"), kinds in
// the order they first appear.
struct TScriptSummary {
  using TKindCounts = std::vector<std::pair<std::string, int>>;
  int Statements = 0;
  int Blocks = 0;
  int Unreadable = 0;  // text the script reader could not form into a statement or block
  TKindCounts StatementKinds;
  TKindCounts BlockKinds;
};

// Reads a script as the script run would, without running anything.
TScriptSummary SummarizeScript(const TStrings& AScript);

// The closing lines of a preview, short enough for a narrow log: that nothing was applied,
// one line per kind of statement and of block, then the totals with the warnings
// (differences left unapplied on purpose) and the failures (what the script could not hold).
std::vector<std::string> PreviewSummary(const TScriptSummary& ASummary, int AWarnings,
                                        int AFailures);
