#include <cmath>
#include <nlohmann/json.hpp>

#include "FleetReport.h"
#include "FleetTargetRun.h"
#include "text/Utf8.h"

namespace {

using TJson = nlohmann::ordered_json;

// Every text of a summary comes from a database, a server or a file: shown as UTF-8, as the
// screen shows it, which is what JSON strings must be.
TJson Text(const std::string& AText) {
  return ToDisplayText(AText);
}

// Seconds to the millisecond; a value that is no number of seconds at all is written as null.
TJson Seconds(double AValue) {
  if (!std::isfinite(AValue)) return nullptr;
  return std::round(AValue * 1000) / 1000;
}

TJson Target(const TTargetOutcome& ATarget) {
  TJson target;
  target["name"] = Text(ATarget.Name);
  target["database"] = Text(ATarget.Database);
  target["status"] = StatusCode(ATarget.Status);
  target["failures"] = ATarget.Failures;
  target["warnings"] = ATarget.Warnings;
  target["seconds"] = Seconds(ATarget.Seconds);
  target["closing_message"] = Text(ATarget.ClosingMessage);
  target["first_error"] = Text(ATarget.FirstError);
  target["earlier_run"] = ATarget.EarlierRun;
  if (ATarget.Status == TTargetStatus::NotStarted && !ATarget.EarlierRun)
    target["log"] = nullptr;
  else
    target["log"] = Text(TargetLogFile("", ATarget.Name));
  if (ATarget.HasFailureLog)
    target["failure_log"] = Text(TargetFailureLogFile("", ATarget.Name));
  else
    target["failure_log"] = nullptr;
  if (ATarget.BackupFile.empty())
    target["backup"] = nullptr;
  else
    target["backup"] = Text(ATarget.BackupFile);
  return target;
}

}  // namespace

std::string SummaryJson(const TFleetOutcome& AOutcome) {
  const TMasterReading& master = AOutcome.Master;
  TJson json;
  json["master"] = {{"database", Text(master.Database)},
                    {"identity", Text(master.Identity)},
                    {"statements", master.Statements},
                    {"seconds", Seconds(master.Seconds)},
                    {"error", Text(master.Error)}};
  json["seconds"] = Seconds(AOutcome.Seconds);
  json["interrupted"] = AOutcome.Interrupted;
  json["exit_status"] = FleetExitStatus(AOutcome);
  const auto counts = StatusCounts(AOutcome);
  TJson totals = TJson::object();
  for (int i = 0; i < kStatusCount; ++i) totals[StatusCode(static_cast<TTargetStatus>(i))] = counts[i];
  json["totals"] = std::move(totals);
  TJson targets = TJson::array();
  for (const auto& target : AOutcome.Targets) targets.push_back(Target(target));
  json["targets"] = std::move(targets);
  // Every string is valid UTF-8 already (ToDisplayText); "replace" only keeps a summary from
  // being lost should one ever not be.
  return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}
