// What a run killed on the way, or one that met an error, leaves behind is cleared by a later
// run, and never what a run still going on holds.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>

#include "Fixtures.h"
#include "TempDatabase.h"
#include "UDBStructureUpdater.h"
#include "UpdateRun.h"
#include "platform/Platform.h"
#include "service/TUpdateService.h"

using namespace testsupport;

namespace {

TEST(Leftovers, AKeyCreatedAtLastDropsTheContingencyIndexAnEarlierRunLeftOnItsColumns) {
  // An earlier run left the fallback index of the primary key and died before the retry; the
  // customer has since removed the duplicate, and a second index of its own stays.
  TTempDatabase master("CREATE TABLE DUP (ID INTEGER NOT NULL, N INTEGER, CONSTRAINT PK_DUP PRIMARY KEY (ID));\n"
                       "CREATE INDEX IX_N ON DUP (N);\n");
  TTempDatabase target("CREATE TABLE DUP (ID INTEGER NOT NULL, N INTEGER);\n"
                       "CREATE INDEX IDX_ALT_DUP_ID ON DUP (ID);\nCREATE INDEX IDX_ALT_DUP_N ON DUP (N);\n"
                       "INSERT INTO DUP VALUES (1, 1);\n");
  TUpdateOutcome first = RunStructureUpdate(master, target);
  EXPECT_TRUE(first.Errors.empty()) << first.LogText();
  EXPECT_TRUE(first.Logged("[CONTINGENCIA RESOLVIDA] Indice de contingencia IDX_ALT_DUP_ID removido."))
      << first.LogText();
  std::string schema = ExtractSchema(target.Path());
  EXPECT_EQ(schema.find("IDX_ALT_DUP_ID "), std::string::npos) << schema;
  EXPECT_NE(schema.find("IDX_ALT_DUP_N"), std::string::npos) << "an index on other columns is no spare\n" << schema;
  TUpdateOutcome second = RunStructureUpdate(master, target);
  EXPECT_TRUE(second.UpToDate()) << second.LogText();
  EXPECT_FALSE(second.Logged("Somente no cliente: indice IDX_ALT_DUP_ID")) << second.LogText();
}

TEST(Leftovers, IsqlPipesOfARunThatIsOverGoButNeverThoseOfARunGoingOn) {
  TTempFolder folder;
  auto age = [&](const std::string& name, long seconds) {
    std::string path = folder.Path() + name;
    utimbuf times{std::time(nullptr) - seconds, std::time(nullptr) - seconds};
    utime(path.c_str(), &times);
    return path;
  };
  // Left by runs killed long ago: a pair of pipes, and the plain files of an older version.
  platform::CreatePipeFile(folder.Path() + "temp_psql-oldaaa.sql");
  platform::CreatePipeFile(folder.Path() + "temp_psql-oldaaa.log");
  std::ofstream(folder.Path() + "temp_psql-oldbbb.sql") << "x";
  // A run going on for a long while holds its pipes; a fresh file is no leftover yet; other
  // files are none of isql's.
  platform::CreatePipeFile(folder.Path() + "temp_psql-liveee.sql");
  platform::CreatePipeFile(folder.Path() + "temp_psql-liveee.log");
  platform::TPipeConversation live(folder.Path() + "temp_psql-liveee.sql", folder.Path() + "temp_psql-liveee.log");
  std::ofstream(folder.Path() + "temp_psql-newccc.sql") << "x";
  std::ofstream(folder.Path() + "settings.sql") << "x";
  for (const char* name : {"temp_psql-oldaaa.sql", "temp_psql-oldaaa.log", "temp_psql-oldbbb.sql",
                           "temp_psql-liveee.sql", "temp_psql-liveee.log", "settings.sql"})
    age(name, 7200);

  TTempDatabase target("CREATE TABLE T (ID INTEGER);");
  auto t = target.Connect();
  TDBStructureUpdater engine(nullptr, t.get());
  engine.SetExecutableFolder(folder.Path());
  TStringList script{"/*BEGIN PSQL*/", "CREATE PROCEDURE P AS BEGIN END", "/*END PSQL*/"};
  engine.ExecuteScript(&script);
  EXPECT_EQ(engine.ErrorsList().Count(), 0);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"settings.sql", "temp_psql-liveee.log", "temp_psql-liveee.sql",
                                            "temp_psql-newccc.sql"}));
}

TEST(Leftovers, AFailureLogThatCannotBeWrittenIsAnErrorLineAndTheRunGoesOn) {
  TTempDatabase master("CREATE TABLE R (ID INTEGER NOT NULL PRIMARY KEY);\nINSERT INTO R VALUES (1);\n");
  TTempDatabase target("CREATE TABLE R (ID INTEGER NOT NULL PRIMARY KEY);\n");
  TTempFolder folder;
  std::ofstream(folder.Path() + "settings.ini") << "[DataSync]\r\nTables=R\r\n";
  // A master procedure the target refuses gives the run a failure to save.
  master.Run("SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN INSERT INTO R VALUES (2); END^\nSET TERM ; ^\n");
  target.Run("CREATE VIEW P AS SELECT ID FROM R;");
  TUpdateRequest request;
  request.MasterDB = master.Path();
  request.TargetDB = target.Path();
  request.IniFileName = folder.Path() + "settings.ini";
  request.ExecutableFolder = folder.Path();
  request.FailureLogFile = folder.Path() + "no-such-folder/erros_atualizacao.log";
  std::vector<std::string> log;
  TDataMdIbx connections;
  TUpdateResult result = TUpdateService(connections, TIsqlLogin::FromEnvironment())
                             .Run(request, [&](const std::string& line) { log.push_back(line); }, nullptr);
  std::string all;
  for (const auto& line : log) all += line + "\n";
  EXPECT_EQ(result.ErrorMessage, "");
  EXPECT_GE(result.FailureCount, 1) << all;
  EXPECT_NE(all.find("[ERRO] Log de falhas nao gravado: Cannot create file"), std::string::npos) << all;
  // The reference rows still arrived.
  EXPECT_EQ(target.QueryText("SELECT COUNT(*) FROM R"), "1") << all;
}

}  // namespace
