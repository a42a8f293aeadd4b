#pragma once

#include <string>

#include "FleetOutcome.h"

// The summary of a fleet run in its three forms. Texts from databases and servers are shown
// as UTF-8 (ToDisplayText); no login is part of an outcome, so none reaches a summary.

// Seconds as H:MM:SS.
std::string FormatElapsed(double ASeconds);

// The table for standard output: a line per target (name, status, failures, warnings,
// seconds, closing message or error), then the totals line.
std::string SummaryTable(const TFleetOutcome& AOutcome);
// The totals line alone: how many targets ended how, and the run's time.
std::string SummaryTotals(const TFleetOutcome& AOutcome);

// summary.json: the master read, the totals, and one object per target (name, database,
// status, failures, warnings, seconds, closing message, first error, its report files, the
// backup taken before its first statement).
std::string SummaryJson(const TFleetOutcome& AOutcome);

// summary.html: one row per target, coloured by status, with links to the report files of
// the folder that exist (as regular files: a link someone put there is not offered).
std::string SummaryHtml(const TFleetOutcome& AOutcome, const std::string& AFolder);

// Writes summary.json and summary.html into the folder (ending with a separator), each
// through a temporary file of its own renamed over the old one (TReportFolder::Replace).
// Raises EUpdaterError when refused, the folder's own checks included.
void WriteFleetReports(const TFleetOutcome& AOutcome, const std::string& AFolder);
