#pragma once

#include <functional>
#include <string>
#include <vector>

#include "TempDatabase.h"
#include "text/TStrings.h"

namespace testsupport {

// What one SyncData left behind.
struct TSyncRun {
  std::vector<std::string> Log;
  std::string Error;  // what it raised; empty when nothing
  int Warnings = 0;
};

// SyncData of the listed tables from master into target, committing every 100 rows; `check`
// looks at the target on the sync's own connection afterwards.
TSyncRun Sync(const TTempDatabase& master, const TTempDatabase& target, TStringList tables,
              const std::function<void(fb::TFbConnection*)>& check = nullptr);

// Each row's record version, by ID: a row written again gets a new one.
std::vector<std::string> Versions(fb::TFbConnection* db, const std::string& table);

}  // namespace testsupport
