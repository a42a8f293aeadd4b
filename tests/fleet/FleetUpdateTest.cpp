#include <gtest/gtest.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "TempDatabase.h"
#include "fleet/TFleetUpdate.h"

using namespace testsupport;

namespace {

// Installed, the program's folder is not writable: isql's temporary files of every target go
// to the folder the fleet is given. Its isql runs there clear the leftovers of runs killed long
// ago, which shows where they worked.
TEST(FleetUpdate, IsqlWorksInTheGivenFolder) {
  TTempDatabase master(
      "CREATE TABLE T (ID INTEGER);\nSET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN END^\nSET TERM ; "
      "^\n");
  TTempDatabase target("CREATE TABLE T (ID INTEGER);");
  TTempFolder folder, report;
  const std::string leftover = folder.Path() + "temp_psql-oldaaa.sql";
  std::ofstream(leftover) << "x";
  utimbuf longAgo{std::time(nullptr) - 7200, std::time(nullptr) - 7200};
  utime(leftover.c_str(), &longAgo);

  TFleetTarget alvo;
  alvo.Name = "alvo";
  alvo.Database = target.Path();
  TFleetRequest request;
  request.Targets = {alvo};
  request.MasterDB = master.Path();
  request.Login = TIsqlLogin::FromEnvironment();
  request.SyncData = false;
  request.ReportFolder = report.Path();
  request.ExecutableFolder = folder.Path();
  TFleetOutcome outcome = TFleetUpdate(request).Run();

  ASSERT_EQ(outcome.Targets.size(), 1u);
  EXPECT_EQ(outcome.Targets[0].Status, TTargetStatus::Success) << outcome.Targets[0].FirstError;
  EXPECT_EQ(target.QueryText("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'P'"),
            "1");
  EXPECT_FALSE(std::filesystem::exists(leftover));
}

}  // namespace
