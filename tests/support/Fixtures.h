#pragma once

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

// Collects an engine's log lines and progress calls.
struct TRecorder {
  std::vector<std::string> Lines;
  std::vector<std::pair<int, int>> Progress;
};

}  // namespace testsupport
