// Ctrl-C during "qarn-update update": the run stops at its next statement boundary, says so
// and exits 1; a second run completes the target.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "Fixtures.h"
#include "IsqlHold.h"
#include "TempDatabase.h"

// The parent's environment, from which the child's is built with PATH replaced.
extern char** environ;

using namespace testsupport;

namespace {

// qarn-update started with the hold's folder first on PATH and its output in AFolder.
pid_t StartQarnUpdate(const TTempFolder& AFolder, const std::string& AIsqlFolder,
                      const std::string& AIni) {
  // Every variable but PATH is copied, so the one PATH added below is the only one the child sees;
  // rfind at position 0 tests for the prefix.
  std::vector<std::string> environment;
  for (char** variable = environ; *variable; ++variable)
    if (std::string(*variable).rfind("PATH=", 0) != 0) environment.push_back(*variable);
  // The hold's folder comes first, so an isql there is found before any other on the search path.
  environment.push_back("PATH=" + AIsqlFolder + ":" + std::getenv("PATH"));
  std::vector<char*> envp;
  // envp points into the strings of environment, which must stay alive until posix_spawn has run;
  // both live to the end of this function.
  for (auto& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::string program = QARN_UPDATE_BIN, command = "update", settings = "--settings", ini = AIni;
  // argv takes char*, so each argument is held in a local string whose buffer is passed.
  char* argv[] = {program.data(), command.data(), settings.data(), ini.data(), nullptr};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // Standard input reads end-of-file at once; stdout and stderr go to out.txt and err.txt in
  // AFolder, which the test reads after the child ends.
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, (AFolder.Path() + "out.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files, 2, (AFolder.Path() + "err.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // pid starts at 0, and the caller requires a positive value before going on.
  pid_t pid = 0;
  posix_spawn(&pid, program.c_str(), &files, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&files);
  return pid;
}

TEST(Interrupt, TheFirstCtrlCStopsAtTheNextBoundaryExitsOneAndASecondRunCompletes) {
  TTempFolder folder;
  TTempDatabase master(
      "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));\n"
      "CREATE TABLE REF (ID INTEGER NOT NULL PRIMARY KEY);\n"
      "INSERT INTO REF VALUES (1);\nINSERT INTO REF VALUES (2);\n"
      "CREATE VIEW V1 AS SELECT ID FROM T;\nCREATE VIEW V2 AS SELECT NAME FROM T;\n");
  TTempDatabase target("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n");
  const std::string ini = folder.Path() + "settings.ini";
  std::ofstream(ini) << "[Databases]\nMasterDB=" << master.Path() << "\nTargetDB=" << target.Path()
                     << "\n[DataSync]\nTables=REF\n[Backup]\nFolder=" << folder.Path() << "backups\n";
  TIsqlHold hold(folder);

  const pid_t pid = StartQarnUpdate(folder, hold.Folder(), ini);
  ASSERT_GT(pid, 0);
  // Polls every 50 ms for up to 1200 rounds, 60 s in all, for the hold to report Started.
  for (int i = 0; i < 1200 && !hold.Started(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // If the run never got that far, err.txt shows what it printed instead.
  ASSERT_TRUE(hold.Started()) << ReadFile(folder.Path() + "err.txt");
  // Ctrl-C reaches the program alone (a terminal would send it to isql too).
  kill(pid, SIGINT);
  // Released only after the signal, so SIGINT arrives while the batch is still held and the run
  // can stop only at the boundary after it.
  hold.Release();
  int status = 0;
  waitpid(pid, &status, 0);
  // A normal exit shows the program caught SIGINT instead of being ended by it.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadFile(folder.Path() + "out.txt"), "Atualização cancelada pelo operador.\n");
  EXPECT_NE(ReadFile(folder.Path() + "err.txt").find("Atualização cancelada pelo operador."),
            std::string::npos);
  // What came after the batch, the reference rows, was left for the next run.
  EXPECT_EQ(target.QueryText("SELECT COUNT(*) FROM REF"), "0");

  TRun again =
      RunCaptured(folder.Path(), std::string(QARN_UPDATE_BIN) + " update --settings " + ini);
  EXPECT_EQ(again.Status, 0) << again.Err;
  EXPECT_EQ(again.Out, "Banco Atualizado com Sucesso\n");
  // Two rows: both of the master's REF rows were copied by the second run.
  EXPECT_EQ(target.QueryText("SELECT COUNT(*) FROM REF"), "2");
}

}  // namespace
