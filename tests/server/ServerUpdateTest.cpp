#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "TempDatabase.h"
#include "UDBStructureUpdater.h"
#include "platform/Platform.h"

using namespace testsupport;

namespace {

const char* kPassword = "qarn-server-test";

bool PortOpen() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(3050);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool open = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  close(fd);
  return open;
}

pid_t ReadPid(const std::string& file) {
  pid_t pid = 0;
  std::ifstream(file) >> pid;
  return pid;
}

pid_t ParentOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string ignore;
  pid_t parent = 0;
  stat >> ignore >> ignore >> ignore >> parent;
  return parent;
}

// A Firebird server on 127.0.0.1:3050 for the life of the test suite: the SYSDBA password
// is set in the security database, fbguard starts the server, and both end with the suite.
class FirebirdServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (PortOpen()) GTEST_SKIP() << "something already listens on 127.0.0.1:3050";
    RunIsql(std::string("create or alter user SYSDBA password '") + kPassword +
                "' using plugin Srp;",
            "/var/lib/firebird/3.0/system/security3.fdb");
    PidFile = Folder->Path() + "server.pid";
    auto started = platform::RunProcess("/usr/sbin/fbguard", {"-daemon", "-forever", "-pidfile", PidFile}, {});
    ASSERT_TRUE(started.Started) << started.StartError;
    for (int i = 0; i < 100 && !PortOpen(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(PortOpen()) << "the server did not start";
  }

  static void TearDownTestSuite() {
    pid_t server = ReadPid(PidFile);
    if (server > 0) {
      pid_t guard = ParentOf(server);
      if (guard > 1) kill(guard, SIGTERM);
      kill(server, SIGTERM);
      for (int i = 0; i < 50 && kill(server, 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (kill(server, 0) == 0) kill(server, SIGKILL);
    }
  }

  static inline TTempFolder* Folder = new TTempFolder;
  static inline std::string PidFile;
};

TEST_F(FirebirdServer, EngineAndIsqlUpdateATargetThroughTheServer) {
  TTempDatabase master(
      "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));\n"
      "CREATE VIEW V_T AS SELECT ID FROM T;\n"
      "SET TERM ^ ;\nCREATE PROCEDURE P_T RETURNS (N INTEGER) AS BEGIN N = 1; SUSPEND; END^\n"
      "SET TERM ; ^\n");
  TTempDatabase target("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);");
  setenv("ISC_USER", "SYSDBA", 1);
  setenv("ISC_PASSWORD", kPassword, 1);

  auto masterDb = master.Connect();
  fb::TFbConnection targetDb;
  targetDb.SetDatabaseName("localhost:" + target.Path());
  targetDb.Params() = {"user_name=SYSDBA", std::string("password=") + kPassword, "lc_ctype=NONE"};
  targetDb.Open();

  TTempFolder folder;
  TDBStructureUpdater engine(masterDb.get(), &targetDb);
  engine.SetExecutableFolder(folder.Path());
  std::vector<std::string> log;
  engine.SetOnLog([&](const std::string& line) { log.push_back(line); });
  engine.ExecutarAtualizacaoCompleta();
  std::string all;
  for (const auto& line : log) all += line + "\n";
  EXPECT_NE(all.find("Executando 2 bloco(s) PSQL via ISQL nativo..."), std::string::npos) << all;
  EXPECT_NE(all.find("SUCESSO TOTAL"), std::string::npos) << all;
  EXPECT_TRUE(targetDb.IsOpen());

  log.clear();
  TStringList script;
  engine.BuildScript(&script);
  EXPECT_EQ(log.back(), "Nenhuma diferença estrutural encontrada.");
  targetDb.Close();
  unsetenv("ISC_USER");
  unsetenv("ISC_PASSWORD");
}

}  // namespace
