#include "FleetRun.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

namespace testsupport {

TBackgroundRun::TBackgroundRun(const std::string& AFolder,
                               const std::vector<std::string>& AArguments)
    : FOut(AFolder + "out.txt"), FErr(AFolder + "err.txt") {
  std::vector<std::string> store = {QARN_UPDATE_BIN};
  store.insert(store.end(), AArguments.begin(), AArguments.end());
  std::vector<char*> argv;
  for (auto& argument : store) argv.push_back(argument.data());
  argv.push_back(nullptr);
  FPid = fork();
  if (FPid == 0) {
    setpgid(0, 0);
    int in = open("/dev/null", O_RDONLY);
    int out = open(FOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(FErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // Either side may run first: both put the child in its group.
  setpgid(FPid, FPid);
}

TBackgroundRun::~TBackgroundRun() {
  if (FPid <= 0) return;
  kill(-FPid, SIGKILL);
  waitpid(FPid, nullptr, 0);
}

void TBackgroundRun::SignalGroup(int ASignal) const {
  kill(-FPid, ASignal);
}

TRun TBackgroundRun::Wait() {
  int status = 0;
  waitpid(FPid, &status, 0);
  FPid = -1;
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadFile(FOut),
          ReadFile(FErr)};
}

TRun RunQarnUpdate(const std::string& AFolder, const std::vector<std::string>& AArguments) {
  TBackgroundRun run(AFolder, AArguments);
  return run.Wait();
}

bool WaitFor(const std::function<bool()>& ACondition, std::chrono::seconds ATimeout) {
  auto deadline = std::chrono::steady_clock::now() + ATimeout;
  while (!ACondition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

nlohmann::json ReadSummary(const std::string& AFolder) {
  std::string text = ReadFile(AFolder + "summary.json");
  nlohmann::json summary = nlohmann::json::parse(text, nullptr, false);
  EXPECT_FALSE(summary.is_discarded()) << "not JSON: " << text;
  return summary.is_discarded() ? nlohmann::json::object() : summary;
}

const nlohmann::json& TargetOf(const nlohmann::json& ASummary, const std::string& AName) {
  static const nlohmann::json kNone = nlohmann::json::object();
  if (ASummary.contains("targets"))
    for (const auto& target : ASummary["targets"])
      if (target.value("name", "") == AName) return target;
  ADD_FAILURE() << "no target " << AName << " in the summary";
  return kNone;
}

std::string StatusOf(const nlohmann::json& ASummary, const std::string& AName) {
  return TargetOf(ASummary, AName).value("status", "");
}

std::vector<std::pair<std::string, std::string>> FolderFiles(const std::string& AFolder) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : std::filesystem::directory_iterator(AFolder))
    if (entry.is_regular_file())
      files.emplace_back(entry.path().filename().string(), ReadFile(entry.path().string()));
  return files;
}

}  // namespace testsupport
