#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Fixtures.h"

namespace testsupport {

// qarn-update run in the background, in a process group of its own (as a terminal's
// foreground job is), with its output in files of a folder. Killed when still running at the
// end of the object's life.
class TBackgroundRun {
 public:
  TBackgroundRun(const std::string& AFolder, const std::vector<std::string>& AArguments);
  ~TBackgroundRun();
  TBackgroundRun(const TBackgroundRun&) = delete;
  TBackgroundRun& operator=(const TBackgroundRun&) = delete;

  // Sends a signal to the whole group, as a terminal sends Ctrl-C.
  void SignalGroup(int ASignal) const;
  // What it has written to standard error so far.
  std::string Err() const { return ReadFile(FErr); }
  // Waits for it to end.
  TRun Wait();

 private:
  std::string FOut, FErr;
  pid_t FPid = -1;
};

// qarn-update run to its end with its output captured; the arguments are trusted test text.
TRun RunQarnUpdate(const std::string& AFolder, const std::vector<std::string>& AArguments);

// Polls the condition until it holds or the time is up; returns whether it held.
bool WaitFor(const std::function<bool()>& ACondition,
             std::chrono::seconds ATimeout = std::chrono::seconds(60));

// summary.json of a report folder, parsed; the test fails on a file that is not JSON.
nlohmann::json ReadSummary(const std::string& AFolder);
// The status of the named target in a summary.
std::string StatusOf(const nlohmann::json& ASummary, const std::string& AName);
const nlohmann::json& TargetOf(const nlohmann::json& ASummary, const std::string& AName);

// Every file of a folder with its bytes, for checks over all of a report.
std::vector<std::pair<std::string, std::string>> FolderFiles(const std::string& AFolder);

}  // namespace testsupport
