/*
 * Maps target statuses to their report words and back, counts targets by status, and derives the
 * fleet command's exit status from an outcome.
 */
#include "FleetOutcome.h"

namespace {
// The words must keep the enum's order, because a status's integer value is its index here.
constexpr const char* kCodes[] = {"success", "warnings",  "failures",
                                  "error",   "cancelled", "not-started"};
static_assert(std::size(kCodes) == kStatusCount, "a code for every status");
}  // namespace

const char* StatusCode(TTargetStatus AStatus) {
  return kCodes[static_cast<int>(AStatus)];
}

std::optional<TTargetStatus> StatusFromCode(const std::string& ACode) {
  for (int i = 0; i < static_cast<int>(std::size(kCodes)); ++i)
    if (ACode == kCodes[i]) return static_cast<TTargetStatus>(i);
  return std::nullopt;
}

std::array<int, kStatusCount> StatusCounts(const TFleetOutcome& AOutcome) {
  std::array<int, kStatusCount> counts{};
  for (const auto& target : AOutcome.Targets) ++counts[static_cast<int>(target.Status)];
  return counts;
}

// A master error gives 2 at once. Otherwise the first target at Error or worse gives 2, and any
// Failures gives 1. For example, statuses Success, Failures, Warnings give 1.
int FleetExitStatus(const TFleetOutcome& AOutcome) {
  if (!AOutcome.Master.Error.empty()) return 2;
  int status = 0;
  for (const auto& target : AOutcome.Targets) {
    if (target.Status >= TTargetStatus::Error) return 2;
    if (target.Status == TTargetStatus::Failures) status = 1;
  }
  return status;
}
