#pragma once

#include <map>
#include <optional>
#include <string>

#include "FleetOutcome.h"
#include "TReportFolder.h"

// The journal of a report folder ("journal.tsv"): one line per target, appended and synced to
// disk as the target ends, so that a run killed part way leaves the record of every target
// it finished. A line cut short by the kill is ignored when the journal is read again.
class TFleetJournal {
 public:
  static constexpr const char* kFileName = "journal.tsv";

  // Opens the folder's journal. With AResume the entries already there are read (a folder
  // without a journal has none); without it, a journal already there (a link included) is
  // refused, so that no earlier run's record is lost. Raises EUpdaterError with the reason,
  // and for a journal that is a link, another user's file or a hard link (see
  // TReportFolder::OpenForAppend).
  TFleetJournal(const TReportFolder& AFolder, bool AResume);
  TFleetJournal(const TFleetJournal&) = delete;
  TFleetJournal& operator=(const TFleetJournal&) = delete;

  // The outcome of a target that an earlier run finished with success or warnings on the same
  // database, against a master of the same identity and in the same mode; nothing when the
  // target has to run (again). The last entry of a name counts.
  std::optional<TTargetOutcome> Done(const std::string& AName, const std::string& ADatabase,
                                     const std::string& AIdentity, const std::string& AMode) const;

  // Appends a target's entry and syncs it to disk. Raises EUpdaterError when refused.
  void Append(const TTargetOutcome& AOutcome, const std::string& AIdentity,
              const std::string& AMode);

 private:
  struct TEntry {
    TTargetOutcome Outcome;
    std::string Identity;
    std::string Mode;
  };
  void Read(const std::string& AText);

  TReportFile FFile;
  std::map<std::string, TEntry> FEntries;
};
