#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The text of a fixture file under tests/.
inline std::string ReadFixture(const std::string& relativePath) {
  std::ifstream file(std::string(QARN_TESTS_DIR) + "/" + relativePath, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A whole file's bytes; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// How a program a test ran ended, and what it wrote.
struct TRun {
  int Status;
  std::string Out;
  std::string Err;
};

// Runs a command line (trusted test text) with no input, its output and errors captured in
// files of `folder` (which ends with a separator).
inline TRun RunCaptured(const std::string& folder, const std::string& commandLine) {
  std::string out = folder + "out.txt", err = folder + "err.txt";
  int status = std::system((commandLine + " </dev/null >" + out + " 2>" + err).c_str());
  return {WEXITSTATUS(status), ReadFile(out), ReadFile(err)};
}

// Collects an engine's log lines and progress calls.
struct TRecorder {
  std::vector<std::string> Lines;
  std::vector<std::pair<int, int>> Progress;
};

}  // namespace testsupport
