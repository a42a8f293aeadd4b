/*
 * Checks TFleetJournal, the journal.tsv kept in a TReportFolder. Append records each finished
 * target, and Done looks it up by name, database, master identity and mode to decide whether a
 * resumed run may skip it. Tests write entries through one journal and read them through a second
 * one opened for resumption. Lines are also written by hand: cut or carrying numbers Append never
 * produces, such lines must count as not done.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "EUpdaterError.h"
#include "Fixtures.h"
#include "TempDatabase.h"
#include "fleet/TFleetJournal.h"
#include "fleet/TReportFolder.h"

using namespace testsupport;

namespace {

// ClosingMessage holds a tab, and FirstError a newline and a backslash, the characters a
// tab-separated line must escape; Done must return both verbatim.
TTargetOutcome Outcome(const std::string& AName, TTargetStatus AStatus) {
  TTargetOutcome outcome;
  outcome.Name = AName;
  outcome.Database = "/data/" + AName + ".fdb";
  outcome.Status = AStatus;
  outcome.Warnings = 2;
  outcome.Seconds = 1.5;
  outcome.ClosingMessage = "Banco atualizado com 2 aviso(s).\tVeja o log.";
  outcome.FirstError = "linha 1\nlinha 2 \\ fim";
  return outcome;
}

TEST(FleetJournal, OnlyTargetsDoneAgainstTheSameMasterInTheSameModeAreSkipped) {
  TTempFolder folder;
  TReportFolder report(folder.Path(), false);
  {
    TFleetJournal journal(report, false);
    // A journal opened without resumption starts a fresh file; warnings count as done, failures
    // and errors do not.
    journal.Append(Outcome("ok", TTargetStatus::Warnings), "id1", "structure+data");
    journal.Append(Outcome("failed", TTargetStatus::Failures), "id1", "structure+data");
    journal.Append(Outcome("again", TTargetStatus::Success), "id1", "structure+data");
    journal.Append(Outcome("again", TTargetStatus::Error), "id1", "structure+data");
  }
  // A kill in the middle of a line leaves it cut: it is ignored.
  std::ofstream(folder.Path() + "journal.tsv", std::ios::app)
      << "v1\tcut\t/data/cut.fdb\tid1\tstructure+da";
  // The line appended just above has no newline and a truncated mode field, as a kill partway
  // through writing would leave it, and must be ignored.
  TFleetJournal journal(report, true);
  auto done = journal.Done("ok", "/data/ok.fdb", "id1", "structure+data");
  ASSERT_TRUE(done.has_value());
  EXPECT_TRUE(done->EarlierRun);
  EXPECT_EQ(done->Status, TTargetStatus::Warnings);
  EXPECT_EQ(done->Warnings, 2);
  EXPECT_DOUBLE_EQ(done->Seconds, 1.5);
  EXPECT_EQ(done->ClosingMessage, "Banco atualizado com 2 aviso(s).\tVeja o log.");
  EXPECT_EQ(done->FirstError, "linha 1\nlinha 2 \\ fim");

  // Any one of the four keys differing means run again. So do an entry whose status is not done, a
  // target whose last entry is an error, and a target with no entry at all.
  const struct {
    const char *Name, *Database, *Identity, *Mode;
  } runAgain[] = {
      {"ok", "/data/ok.fdb", "id2", "structure+data"},     // another master
      {"ok", "/data/ok.fdb", "id1", "structure"},          // another mode
      {"ok", "/data/other.fdb", "id1", "structure+data"},  // another database under the name
      {"failed", "/data/failed.fdb", "id1", "structure+data"},
      {"again", "/data/again.fdb", "id1", "structure+data"},  // its last entry counts
      {"cut", "/data/cut.fdb", "id1", "structure+data"},
      {"never", "/data/never.fdb", "id1", "structure+data"},
  };
  for (const auto& c : runAgain)
    EXPECT_FALSE(journal.Done(c.Name, c.Database, c.Identity, c.Mode).has_value())
        << c.Name << " " << c.Identity;
}

TEST(FleetJournal, AFolderWithAJournalIsOnlyTakenForAResumption) {
  TTempFolder folder;
  // The second argument lets the nested path a/b/report be created.
  const TReportFolder report(folder.Path() + "a/b/report", true);
  { TFleetJournal first(report, false); }
  // A journal already exists, so only a resumption may open it; a fresh folder may be resumed even
  // with no journal.
  EXPECT_THROW(TFleetJournal(report, false), EUpdaterError);
  EXPECT_NO_THROW(TFleetJournal(report, true));
  EXPECT_NO_THROW(TFleetJournal(TReportFolder(folder.Path() + "fresh", true), true));
}

TEST(FleetJournal, ALineWithNumbersAppendNeverWritesIsNoRecordOfADoneTarget) {
  // Each would otherwise reach the summaries: "seconds": nan is no JSON, and a count past an
  // int wraps to a negative number.
  const struct {
    // The line's columns are version, name, database, identity, mode, status, failures, warnings,
    // seconds, closing message, first error and failure-log flag.
    const char* Label;
    const char *Failures, *Warnings, *Seconds, *FailureLog;
  } cases[] = {
      {"as written", "0", "2", "1.500", "0"},
      {"seconds nan", "0", "2", "nan", "0"},
      {"seconds inf", "0", "2", "inf", "0"},
      {"negative seconds", "0", "2", "-1.000", "0"},
      {"seconds with a comma", "0", "2", "1,500", "0"},
      {"a count past an int", "0", "99999999999", "1.500", "0"},
      {"a negative count", "-1", "2", "1.500", "0"},
      {"a count with a sign", "+0", "2", "1.500", "0"},
      {"an empty count", "0", "", "1.500", "0"},
      {"a failure-log flag of another kind", "0", "2", "1.500", "yes"},
  };
  for (const auto& c : cases) {
    TTempFolder folder;
    // Only the "as written" line, with plain unsigned counts, finite non-negative seconds with a
    // dot, and a 0 or 1 flag, is a record Append could have made.
    std::ofstream(folder.Path() + "journal.tsv")
        << "v1\tok\t/data/ok.fdb\tid1\tstructure\twarnings\t" << c.Failures << "\t" << c.Warnings
        << "\t" << c.Seconds << "\tBanco atualizado.\t\t" << c.FailureLog << "\n";
    TReportFolder report(folder.Path(), false);
    TFleetJournal journal(report, true);
    auto done = journal.Done("ok", "/data/ok.fdb", "id1", "structure");
    EXPECT_EQ(done.has_value(), std::string(c.Label) == "as written") << c.Label;
  }
}

}  // namespace
