#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Sets or unsets environment variables for one scope and restores what was there before.
class TScopedEnvironment {
 public:
  TScopedEnvironment() = default;
  ~TScopedEnvironment() {
    for (auto it = FSaved.rbegin(); it != FSaved.rend(); ++it) Put(it->first, it->second);
  }
  TScopedEnvironment(const TScopedEnvironment&) = delete;
  TScopedEnvironment& operator=(const TScopedEnvironment&) = delete;

  // A null AValue unsets the variable.
  void Set(const std::string& AName, std::optional<std::string> AValue) {
    const char* old = std::getenv(AName.c_str());
    FSaved.emplace_back(AName, old ? std::optional<std::string>(old) : std::nullopt);
    Put(AName, AValue);
  }

 private:
  static void Put(const std::string& AName, const std::optional<std::string>& AValue) {
    if (AValue)
      setenv(AName.c_str(), AValue->c_str(), 1);
    else
      unsetenv(AName.c_str());
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

}  // namespace testsupport
