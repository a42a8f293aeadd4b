#include "FleetReport.h"
#include "TReportFolder.h"

void WriteFleetReports(const TFleetOutcome& AOutcome, const std::string& AFolder) {
  // Opened (and checked) again: the run that held it open is over.
  const TReportFolder folder(AFolder, false);
  folder.Replace("summary.json", SummaryJson(AOutcome));
  folder.Replace("summary.html", SummaryHtml(AOutcome, folder.Path()));
}
