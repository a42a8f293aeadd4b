#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FleetRun.h"
#include "PrivateServerTest.h"
#include "ScopedEnvironment.h"
#include "TcpRelay.h"
#include "TempDatabase.h"
#include "UpdateRun.h"

using namespace testsupport;

namespace {

constexpr char kServerPassword[] = "frota-servidor-2291";
const char* const kMaster =
    "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));\n"
    "CREATE TABLE REF (ID INTEGER NOT NULL PRIMARY KEY, D VARCHAR(10));\n"
    "INSERT INTO REF VALUES (1, 'um');\nINSERT INTO REF VALUES (2, 'dois');\n"
    "SET TERM ^ ;\nCREATE PROCEDURE P RETURNS (N INTEGER) AS BEGIN N = 1; SUSPEND; END^\nSET TERM "
    "; ^\n";
const char* const kOlder = "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n";

class FleetServer : public TPrivateServerTest<kServerPassword> {
 protected:
  void SetUp() override {
    TPrivateServerTest::SetUp();
    if (IsSkipped()) return;
    Settings = Folder.Path() + "settings.ini";
    // On the server's disk, where its service manager writes the targets' backups: made here,
    // as the server makes no folder.
    std::filesystem::create_directory(Folder.Path() + "backups");
    std::ofstream(Settings) << "[DataSync]\nTables=REF\n[Backup]\nFolder=" << Folder.Path()
                            << "backups\n";
  }

  std::string WriteTargets(const std::string& AName, const std::string& ALines) const {
    std::string path = Folder.Path() + AName;
    std::ofstream(path) << ALines;
    return path;
  }

  TTempFolder Folder;
  std::string Settings;
};

TEST_F(FleetServer, TheMasterIsReadOnceForTheWholeFleet) {
  TScopedEnvironment environment;
  environment.Set("ISC_USER", "SYSDBA");
  environment.Set("ISC_PASSWORD", kServerPassword);
  TTempDatabase master(kMaster);
  TTcpRelay relay(static_cast<unsigned>(Server->Port()));
  const std::string masterName = "127.0.0.1/" + std::to_string(relay.Port()) + ":" + master.Path();
  std::vector<std::unique_ptr<TTempDatabase>> targets;
  std::string fiveLines;
  for (int i = 0; i < 7; ++i) {
    targets.push_back(std::make_unique<TTempDatabase>(kOlder));
    if (i < 5) fiveLines += "t" + std::to_string(i) + "\t" + targets.back()->Path() + "\n";
  }
  auto fleet = [&](const std::string& ATargets, const std::string& AReport) {
    relay.ResetCounters();
    auto run = RunQarnUpdate(Folder.Path(),
                             {"fleet", "--targets", ATargets, "--master", masterName, "--settings",
                              Settings, "--report", Folder.Path() + AReport, "--jobs", "2"});
    EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
    return std::pair{relay.RoundTrips(), ReadSummary(Folder.Path() + AReport + "/")};
  };
  auto [fiveTrips, five] = fleet(WriteTargets("five.txt", fiveLines), "five");
  auto [oneTrips, one] = fleet(WriteTargets("one.txt", "t5\t" + targets[5]->Path() + "\n"), "one");
  // The same reads whatever the number of targets: catalog and reference rows once.
  EXPECT_EQ(five["master"]["statements"], one["master"]["statements"]);
  EXPECT_GT(five["master"]["statements"].get<int>(), 0);
  EXPECT_EQ(fiveTrips, oneTrips);
  EXPECT_GT(fiveTrips, 0);

  // One update of one target reads as much of the master as the whole fleet.
  relay.ResetCounters();
  auto single = RunQarnUpdate(Folder.Path(), {"update", "--settings", Settings, "--master",
                                              masterName, "--target", targets[6]->Path()});
  EXPECT_EQ(single.Status, 0) << single.Err;
  EXPECT_LE(fiveTrips, relay.RoundTrips() + 2)
      << "fleet of five " << fiveTrips << ", one update " << relay.RoundTrips();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(StatusOf(five, "t" + std::to_string(i)), "success");
    EXPECT_EQ(targets[i]->QueryText("SELECT D FROM REF WHERE ID = 2"), "dois");
  }
}

TEST_F(FleetServer, ATargetsOwnLoginServesItsConnectionAndIsqlAndAWrongOneIsItsErrorAlone) {
  TScopedEnvironment environment;
  environment.Set("ISC_USER", "SYSDBA");
  // The fleet's own login is wrong for the server; the embedded master does not check it.
  const std::string fleetPassword = "senha-errada-5512";
  environment.Set("ISC_PASSWORD", fleetPassword);
  TTempDatabase master(kMaster);
  TTempDatabase own(kOlder);
  TTempDatabase plain(kOlder);
  std::ofstream(Folder.Path() + "own.ini")
      << "[Login]\nUser=SYSDBA\nPassword=" << kServerPassword << "\n";
  std::string targets =
      WriteTargets("targets.txt", "own\t" + Server->DatabaseName(own.Path()) + "\town.ini\n" +
                                      "plain\t" + Server->DatabaseName(plain.Path()) + "\n");
  const std::string report = Folder.Path() + "report/";
  auto run = RunQarnUpdate(Folder.Path(), {"fleet", "--targets", targets, "--master", master.Path(),
                                           "--settings", Settings, "--report", report});
  EXPECT_EQ(run.Status, 2) << run.Err;
  auto summary = ReadSummary(report);
  EXPECT_EQ(StatusOf(summary, "own"), "success") << ReadFile(report + "own.log");
  // The procedure went through isql, with the same login.
  EXPECT_NE(ReadFile(report + "own.log").find("Executando 1 bloco(s) PSQL"), std::string::npos);
  EXPECT_EQ(StatusOf(summary, "plain"), "error");
  EXPECT_NE(TargetOf(summary, "plain")["first_error"].get<std::string>().find("password"),
            std::string::npos)
      << summary;
  for (const auto& [name, bytes] : FolderFiles(report))
    for (const std::string& password : {fleetPassword, std::string(kServerPassword)})
      EXPECT_EQ(bytes.find(password), std::string::npos) << password << " in " << name;
}

}  // namespace
