/*
 * Runs the structure updater, the update service and a raw script against databases reached
 * through a private test server rather than opened as local files. The fixture's Server opens
 * connections, names databases in its own form and gives its port. Each test builds throwaway
 * master and target databases, drives the engine or the service, then checks the log, the result
 * and the target's catalog or rows. The last test routes its connection through a relay that
 * counts round trips.
 */
#include <gtest/gtest.h>

#include "PrivateServerTest.h"
#include "ScopedEnvironment.h"
#include "TcpRelay.h"
#include "TempDatabase.h"
#include "UDBStructureUpdater.h"
#include "apply/StatementBatch.h"
#include "service/TUpdateService.h"
#include "platform/Platform.h"

using namespace testsupport;

namespace {

// The fixture takes this as a template argument, which needs an array with static storage; the
// tests log in with the same array, so the two always match.
constexpr char kPassword[] = "qarn-server-test";

using FirebirdServer = TPrivateServerTest<kPassword>;
using Lines = std::vector<std::string>;

TEST_F(FirebirdServer, EngineAndIsqlUpdateATargetThroughTheServer) {
  // Beyond the target's T, the master has a NAME column with a default, a view and a procedure;
  // the log check below expects two PSQL blocks.
  TTempDatabase master(
      "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20) DEFAULT 'a\xC3\xA7\xC3\xA3o');\n"
      "INSERT INTO T VALUES (1, 'cora\xC3\xA7\xC3\xA3o');\n"
      "CREATE VIEW V_T AS SELECT ID FROM T;\n"
      "SET TERM ^ ;\nCREATE PROCEDURE P_T RETURNS (N INTEGER) AS BEGIN N = 1; SUSPEND; END^\n"
      "SET TERM ; ^\n",
      "WIN1252", "UTF8");
  TTempDatabase target("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);", "WIN1252");
  TScopedEnvironment environment;
  environment.Set("ISC_USER", "SYSDBA");
  environment.Set("ISC_PASSWORD", kPassword);

  auto masterDb = master.Connect();
  fb::TFbConnection targetDb;
  // Opened through the server, so the engine meets a target on a server.
  Server->Open(targetDb, target.Path());

  TTempFolder folder;
  TDBStructureUpdater engine(masterDb.get(), &targetDb);
  engine.SetExecutableFolder(folder.Path());
  // isql through the server, which a target on a server otherwise meets only for a block its
  // batch's refusal hands over.
  engine.SetPsqlInBatches(false);
  std::vector<std::string> log;
  engine.SetOnLog([&](const std::string& line) { log.push_back(line); });
  engine.ExecutarAtualizacaoCompleta();
  std::string all;
  for (const auto& line : log) all += line + "\n";
  // Both blocks go to isql because batching was turned off above.
  EXPECT_NE(all.find("Executando 2 bloco(s) PSQL via ISQL nativo..."), std::string::npos) << all;
  EXPECT_NE(all.find("SUCESSO TOTAL"), std::string::npos) << all;
  EXPECT_TRUE(targetDb.IsOpen());

  // The reference rows travel through the server in their character set.
  TStringList tables{"T"};
  engine.SyncData(&tables);
  // Casting to OCTETS returns the stored bytes untranslated; they differ from the UTF-8 bytes
  // inserted in the master, so the row was converted to the target's character set on the way
  // rather than copied byte for byte.
  EXPECT_EQ(SelectRows(targetDb, "SELECT CAST(NAME AS VARCHAR(20) CHARACTER SET OCTETS) FROM T"),
            std::vector<std::string>{"cora\xE7\xE3o"});

  // Cleared so that log.back() below is the last line BuildScript wrote; after the update, a
  // second comparison must find nothing left to change.
  log.clear();
  TStringList script;
  engine.BuildScript(&script);
  EXPECT_EQ(log.back(), "Nenhuma diferença estrutural encontrada.");
  targetDb.Close();
}

TEST_F(FirebirdServer, IsqlWorksWithTheLoginTheTargetWasOpenedWith) {
  // Neither the environment nor the built-in login knows the server's password: only what the
  // operator typed in the window's fields, or in the login dialog, does.
  TScopedEnvironment environment;
  environment.Set("ISC_USER", std::nullopt);
  environment.Set("ISC_PASSWORD", std::nullopt);
  TTempDatabase master("CREATE TABLE T (ID INTEGER);\nSET TERM ^ ;\n"
                       "CREATE PROCEDURE P_T AS BEGIN END^\nCREATE PROCEDURE P_U AS BEGIN END^\nSET TERM ; ^\n");
  for (bool typedInTheDialog : {false, true}) {
    SCOPED_TRACE(typedInTheDialog ? "typed in the login dialog" : "typed in the window's fields");
    // A new empty target on each pass, so both passes must create the two procedures for the final
    // count to read 2.
    TTempDatabase target("");
    TTempFolder folder;
    TUpdateRequest request;
    request.MasterDB = master.Path();
    request.TargetDB = Server->DatabaseName(target.Path());
    // In the dialog case the password is empty, so the service must get it from OnLogin below; in
    // the other case it is already in the request.
    request.TargetLogin = TDatabaseLogin{"SYSDBA", typedInTheDialog ? "" : kPassword};
    request.IniFileName = folder.Path() + "none.ini";
    request.ExecutableFolder = folder.Path();
    TUpdateEvents events;
    std::vector<std::string> log;
    events.OnLog = [&](const std::string& line) { log.push_back(line); };
    events.OnLogin = [&](const std::string&, const std::string&, std::string&, std::string& APassword) {
      APassword = kPassword;
      return true;
    };
    TDataMdIbx connections;
    // FromEnvironment reads a login from variables this test has cleared, so isql can succeed only
    // with the login the target was opened with.
    TUpdateResult result = TUpdateService(connections, TIsqlLogin::FromEnvironment()).Run(request, events);
    std::string all;
    for (const auto& line : log) all += line + "\n";
    EXPECT_EQ(result.ErrorMessage, "");
    EXPECT_EQ(result.FailureCount, 0) << all;
    EXPECT_EQ(target.QueryText("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME STARTING 'P_'"), "2");
  }
}

TEST_F(FirebirdServer, AScriptCostsRoundTripsByTheBatchNotByTheStatement) {
  // Over a slow link each round trip is a wait: the statements and blocks of a batch share one.
  Lines statements, blocks;
  for (int i = 0; i < 150; ++i) statements.push_back("CREATE DOMAIN D" + std::to_string(i) + " AS INTEGER");
  for (int i = 0; i < 50; ++i) blocks.push_back("CREATE PROCEDURE P" + std::to_string(i) + " AS BEGIN END");
  // Counts the batches the two lists make under kApplyBatchLimits, each list planned on its own.
  const size_t batches = PlanBatches(statements, kApplyBatchLimits).size() + PlanBatches(blocks, kApplyBatchLimits).size();
  TStringList script;
  for (const auto& statement : statements) script.Add(statement + ";");
  for (const auto& block : blocks) {
    script.Add("/*BEGIN PSQL*/");
    script.Add(block);
    script.Add("/*END PSQL*/");
  }

  TTempDatabase target("");
  TTcpRelay relay(static_cast<unsigned>(Server->Port()));
  fb::TFbConnection targetDb;
  // The database name points at the relay's port, so every packet passes through it and is
  // counted.
  targetDb.SetDatabaseName("127.0.0.1/" + std::to_string(relay.Port()) + ":" + target.Path());
  targetDb.Params() = {"user_name=SYSDBA", std::string("password=") + kPassword, "lc_ctype=UTF8"};
  targetDb.Open();
  TTempFolder folder;
  TDBStructureUpdater engine(nullptr, &targetDb);
  engine.SetExecutableFolder(folder.Path());
  // A target on a server gets its blocks in batches without being told.
  relay.ResetCounters();
  engine.ExecuteScript(&script);
  const int roundTrips = relay.RoundTrips();
  EXPECT_EQ(engine.ErrorsList().Count(), 0);
  // A batch starts its transaction, runs and commits.
  EXPECT_LE(roundTrips, static_cast<int>(3 * batches)) << batches << " batches";
  EXPECT_EQ(SelectRows(targetDb, "SELECT COUNT(*) FROM RDB$FIELDS WHERE RDB$FIELD_NAME STARTING 'D'"),
            Lines{"150"});
  EXPECT_EQ(SelectRows(targetDb, "SELECT COUNT(*) FROM RDB$PROCEDURES"), Lines{"50"});
  targetDb.Close();
}

}  // namespace
