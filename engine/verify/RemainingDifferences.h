#pragma once

#include <set>
#include <string>
#include <vector>

#include "catalog/TCatalog.h"

struct TTargetRows;

// What an update run counted already: the statements it tried that the target refused or never
// got, or that a contingency index stands for (each as the script reader hands it over, a block
// without its marker line), and the failures of the comparison that wrote its script.
struct TCountedOutcome {
  std::set<std::string> Statements;
  std::set<std::string> BuildFailures;
};

// The failure entries ("FALHA VERIFICACAO: ...") for what the comparison still finds between the
// master and the target as read back after an update: one for each item of the script it would
// write and for each failure of its own, naming the object and what still differs, except those
// the run counted already. Its warnings are differences left on purpose and make no entry; what
// only the target has is not a difference. Reads no database.
std::vector<std::string> RemainingDifferences(const TCatalog& AMaster, const TCatalog& ATarget,
                                              const TCountedOutcome& ACounted,
                                              const TTargetRows& ARows);
