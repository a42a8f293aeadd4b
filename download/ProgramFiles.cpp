#include "ProgramFiles.h"

#include <filesystem>

#include "UDBStructureUpdater.h"
#include "platform/Platform.h"
#include "settings/ProgramFolders.h"

namespace {

// The two fronts of the program, side by side in its folder.
constexpr const char* kPrograms[] = {"QarnAtualizador", "qarn-update"};

}  // namespace

std::vector<std::string> ProgramOwnFiles(const std::string& AListFile) {
  const TProgramFolders folders = TProgramFolders::Current();
  std::vector<std::string> files = {folders.SettingsFile, AListFile,
                                    FailureLogFileIn(folders.DataFolder)};
  if (std::string self = platform::ExecutablePath(); !self.empty()) files.push_back(self);
  for (const char* program : kPrograms) files.push_back(platform::ExecutableFolder() + program);
  return files;
}

bool SameFile(const std::string& AFirst, const std::string& ASecond) {
  std::error_code error;
  if (std::filesystem::equivalent(AFirst, ASecond, error) && !error) return true;
  // weakly_canonical makes a relative path absolute itself.
  const auto first = std::filesystem::weakly_canonical(AFirst, error);
  if (error) return false;
  const auto second = std::filesystem::weakly_canonical(ASecond, error);
  return !error && first == second;
}
