#pragma once

// The check of a master/target pair as a user makes it after an update: isql's extract and
// the catalog of both agree, nothing failed or was left with a warning, and a second run
// finds nothing to do.

#include <string>

#include "TempDatabase.h"

namespace testsupport {

struct TPair {
  const char* Name;
  std::string Master;
  std::string Target;  // an older target; each case also runs into an empty one
  // What else a user would check of the older target after its update (its rows, say).
  void (*CheckOlder)(const TTempDatabase& ATarget) = nullptr;
};

// Updates an empty target (AIntoOlder false) or the pair's older one from the master, both
// made in ACharset, and checks the outcome with GoogleTest expectations.
void ExpectConverges(const TPair& APair, bool AIntoOlder, const std::string& ACharset = "WIN1252");

// Updates a target made from ATarget in ATargetCharset from a master made from AMaster in
// WIN1252, and checks with GoogleTest expectations that the update fails nowhere, leaves one
// warning, logged from AWarning on, and no success message; and that a second run warns again,
// since the difference is left as it is.
void ExpectWarnedEachRun(const std::string& AMaster, const std::string& ATarget,
                         const std::string& AWarning,
                         const std::string& ATargetCharset = "WIN1252");

}  // namespace testsupport
