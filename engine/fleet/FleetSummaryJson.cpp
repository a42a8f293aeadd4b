#include "FleetReport.h"
#include "FleetTargetRun.h"
#include "text/TextRules.h"
#include "text/Utf8.h"

namespace {

// A JSON string: the text as UTF-8, quotes, backslashes and control characters escaped.
std::string Quoted(const std::string& AText) {
  std::string out = "\"";
  for (char c : ToDisplayText(AText)) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\')
      out += std::string("\\") + c;
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (byte < 0x20)
      out += Format("\\u%04x", byte);
    else
      out += c;
  }
  return out + "\"";
}

std::string Number(double AValue) {
  return Format("%.3f", AValue);
}

}  // namespace

std::string SummaryJson(const TFleetOutcome& AOutcome) {
  const auto counts = StatusCounts(AOutcome);
  const TMasterReading& master = AOutcome.Master;
  std::string json = "{\n  \"master\": {\"database\": " + Quoted(master.Database) +
                     ", \"identity\": " + Quoted(master.Identity) +
                     ", \"statements\": " + std::to_string(master.Statements) +
                     ", \"seconds\": " + Number(master.Seconds) +
                     ", \"error\": " + Quoted(master.Error) + "},\n";
  json += "  \"seconds\": " + Number(AOutcome.Seconds) + ",\n";
  json += std::string("  \"interrupted\": ") + (AOutcome.Interrupted ? "true" : "false") + ",\n";
  json += "  \"exit_status\": " + std::to_string(FleetExitStatus(AOutcome)) + ",\n";
  json += "  \"totals\": {";
  for (int i = 0; i < kStatusCount; ++i)
    json += std::string(i ? ", " : "") + Quoted(StatusCode(static_cast<TTargetStatus>(i))) + ": " +
            std::to_string(counts[i]);
  json += "},\n  \"targets\": [";
  for (size_t i = 0; i < AOutcome.Targets.size(); ++i) {
    const TTargetOutcome& t = AOutcome.Targets[i];
    json +=
        std::string(i ? "," : "") + "\n    {\"name\": " + Quoted(t.Name) +
        ", \"database\": " + Quoted(t.Database) + ", \"status\": " + Quoted(StatusCode(t.Status)) +
        ", \"failures\": " + std::to_string(t.Failures) +
        ", \"warnings\": " + std::to_string(t.Warnings) + ", \"seconds\": " + Number(t.Seconds) +
        ", \"closing_message\": " + Quoted(t.ClosingMessage) +
        ", \"first_error\": " + Quoted(t.FirstError) +
        ", \"earlier_run\": " + (t.EarlierRun ? "true" : "false") + ", \"log\": " +
        (t.Status == TTargetStatus::NotStarted && !t.EarlierRun
             ? "null"
             : Quoted(TargetLogFile("", t.Name))) +
        ", \"failure_log\": " +
        (t.HasFailureLog ? Quoted(TargetFailureLogFile("", t.Name)) : "null") +
        ", \"backup\": " + (t.BackupFile.empty() ? "null" : Quoted(t.BackupFile)) + "}";
  }
  return json + "\n  ]\n}\n";
}
