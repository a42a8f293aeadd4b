#include "TFleetJournal.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "EUpdaterError.h"
#include "text/TextRules.h"

namespace {

constexpr const char* kVersion = "v1";
constexpr size_t kFieldCount = 12;

// Fields are separated by tabs and lines by line feeds: both, and the escape itself, are
// escaped inside a field.
std::string Escape(const std::string& AText) {
  std::string out;
  for (char c : AText) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Unescape(const std::string& AText) {
  std::string out;
  for (size_t i = 0; i < AText.size(); ++i) {
    if (AText[i] != '\\' || i + 1 == AText.size()) {
      out += AText[i];
      continue;
    }
    char next = AText[++i];
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

std::vector<std::string> SplitFields(const std::string& ALine) {
  std::vector<std::string> fields = SplitOn(ALine, '\t');
  for (auto& field : fields) field = Unescape(field);
  return fields;
}

// A count as Append writes it: decimal digits only, within an int.
std::optional<int> Count(const std::string& AText) {
  int value = 0;
  auto [end, error] = std::from_chars(AText.data(), AText.data() + AText.size(), value);
  if (AText.empty() || error != std::errc() || end != AText.data() + AText.size() || value < 0)
    return std::nullopt;
  return value;
}

// Seconds as Append writes them: a finite number, not below zero.
std::optional<double> Seconds(const std::string& AText) {
  double value = 0;
  auto [end, error] = std::from_chars(AText.data(), AText.data() + AText.size(), value,
                                      std::chars_format::fixed);
  if (AText.empty() || error != std::errc() || end != AText.data() + AText.size() ||
      !std::isfinite(value) || value < 0)
    return std::nullopt;
  return value;
}

// Seconds with a point whatever the locale says, as Seconds reads them.
std::string SecondsText(double AValue) {
  char text[64];
  auto [end, error] = std::to_chars(text, text + sizeof text,
                                    std::isfinite(AValue) && AValue > 0 ? AValue : 0.0,
                                    std::chars_format::fixed, 3);
  return error == std::errc() ? std::string(text, end) : "0.000";
}

}  // namespace

namespace {

TReportFile OpenJournal(const TReportFolder& AFolder, bool AResume) {
  if (!AResume && AFolder.Holds(TFleetJournal::kFileName))
    throw EUpdaterError("A pasta de relatorio " + AFolder.Path() +
                        " ja tem o diario de uma execucao anterior: use --resume ou outra pasta.");
  bool existed = false;
  return AFolder.OpenForAppend(TFleetJournal::kFileName, existed);
}

}  // namespace

TFleetJournal::TFleetJournal(const TReportFolder& AFolder, bool AResume)
    : FFile(OpenJournal(AFolder, AResume)) {
  // Read through the file that was checked and is kept open, not by its name again.
  if (AResume) Read(FFile.ReadAll());
}

void TFleetJournal::Read(const std::string& AText) {
  size_t start = 0;
  // Only whole lines: the last one may have been cut short by a kill.
  for (size_t end = AText.find('\n'); end != std::string::npos;
       start = end + 1, end = AText.find('\n', start)) {
    std::vector<std::string> f = SplitFields(AText.substr(start, end - start));
    if (f.size() != kFieldCount || f[0] != kVersion) continue;
    // A line Append did not write (edited by hand, or damaged) is no record of a finished
    // target: that target runs again.
    std::optional<TTargetStatus> status = StatusFromCode(f[5]);
    std::optional<int> failures = Count(f[6]), warnings = Count(f[7]);
    std::optional<double> seconds = Seconds(f[8]);
    if (!status || !failures || !warnings || !seconds || (f[11] != "0" && f[11] != "1")) continue;
    TEntry entry;
    entry.Outcome.Name = f[1];
    entry.Outcome.Database = f[2];
    entry.Identity = f[3];
    entry.Mode = f[4];
    entry.Outcome.Status = *status;
    entry.Outcome.Failures = *failures;
    entry.Outcome.Warnings = *warnings;
    entry.Outcome.Seconds = *seconds;
    entry.Outcome.ClosingMessage = f[9];
    entry.Outcome.FirstError = f[10];
    entry.Outcome.HasFailureLog = f[11] == "1";
    FEntries[UpperCase(entry.Outcome.Name)] = std::move(entry);
  }
}

std::optional<TTargetOutcome> TFleetJournal::Done(const std::string& AName,
                                                  const std::string& ADatabase,
                                                  const std::string& AIdentity,
                                                  const std::string& AMode) const {
  auto found = FEntries.find(UpperCase(AName));
  if (found == FEntries.end()) return std::nullopt;
  const TEntry& entry = found->second;
  bool done = entry.Outcome.Status == TTargetStatus::Success ||
              entry.Outcome.Status == TTargetStatus::Warnings;
  if (!done || entry.Outcome.Name != AName || entry.Outcome.Database != ADatabase ||
      entry.Identity != AIdentity || entry.Mode != AMode)
    return std::nullopt;
  TTargetOutcome outcome = entry.Outcome;
  outcome.EarlierRun = true;
  return outcome;
}

void TFleetJournal::Append(const TTargetOutcome& AOutcome, const std::string& AIdentity,
                           const std::string& AMode) {
  std::vector<std::string> fields = {kVersion,
                                     AOutcome.Name,
                                     AOutcome.Database,
                                     AIdentity,
                                     AMode,
                                     StatusCode(AOutcome.Status),
                                     std::to_string(AOutcome.Failures),
                                     std::to_string(AOutcome.Warnings),
                                     SecondsText(AOutcome.Seconds),
                                     AOutcome.ClosingMessage,
                                     AOutcome.FirstError,
                                     AOutcome.HasFailureLog ? "1" : "0"};
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? "\t" : "") + Escape(fields[i]);
  line += '\n';
  // One write per line: with O_APPEND it lands whole at the end, and a kill cuts at most
  // this line.
  FFile.Write(line);
  FFile.Sync();
}
