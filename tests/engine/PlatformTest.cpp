#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "Fixtures.h"
#include "TempDatabase.h"
#include "platform/Platform.h"

using namespace testsupport;

namespace {

// Running, not merely a zombie that nobody has reaped yet.
bool Alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string ignore, state;
  if (!(stat >> ignore >> ignore >> state)) return false;
  return state != "Z" && state != "X";
}

// A program the engine starts (isql) must not outlive the engine's process: killed in the
// middle of an update, nothing of it may go on changing the target.
TEST(Platform, AChildEndsWithTheProcessThatStartedIt) {
  TTempFolder folder;
  const std::string pidFile = folder.Path() + "child.pid";
  pid_t engine = fork();
  ASSERT_GE(engine, 0);
  if (engine == 0) {
    platform::RunProcess("/bin/sh", {"-c", "echo $$ > '" + pidFile + ".tmp'; mv '" + pidFile +
                                               ".tmp' '" + pidFile + "'; exec sleep 60"},
                         {});
    _exit(0);
  }
  pid_t child = 0;
  for (int i = 0; i < 500 && child == 0; ++i) {
    std::ifstream(pidFile) >> child;
    if (child == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GT(child, 0);
  kill(engine, SIGKILL);
  waitpid(engine, nullptr, 0);
  for (int i = 0; i < 500 && Alive(child); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(Alive(child));
  if (Alive(child)) kill(child, SIGKILL);
}

}  // namespace
