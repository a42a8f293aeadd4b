/*
 * Chooses where the settings file and the data folder live. For decides from the executable
 * folder, a writability flag and an injected environment lookup, so it reads no real environment.
 * Current feeds it the real folder and getenv, then creates the folders when the choice falls on
 * the user's. A writable folder outside /usr/, /bin/ and /sbin/ keeps both beside the executable;
 * any other goes to the XDG config and state bases.
 */
#include "ProgramFolders.h"

#include <cstdlib>

#include "platform/Platform.h"

namespace {

constexpr const char* kSettingsFileName = "QarnAtualizador.Ini";

bool IsSystemProgramFolder(const std::string& AFolder) {
  // rfind at position 0 is a starts-with test; the prefixes end in '/', so neither "/usr" alone
  // nor "/usrlocal/" matches.
  for (const char* prefix : {"/usr/", "/bin/", "/sbin/"})
    if (AFolder.rfind(prefix, 0) == 0) return true;
  return false;
}

// An XDG base folder: the variable's value when it is an absolute path, else HOME's default.
std::string BaseFolder(const TProgramFolders::TEnvironment& AEnvironment, const char* AVariable,
                       const char* AHomeDefault) {
  if (auto value = AEnvironment(AVariable); value && !value->empty() && value->front() == '/')
    return value->back() == '/' ? *value : *value + "/";
  std::string home = AEnvironment("HOME").value_or("");
  // The separator is added only when missing, so HOME "/home/a" and "/home/a/" both give
  // "/home/a/.config/"; an empty HOME gives the relative ".config/".
  if (!home.empty() && home.back() != '/') home += '/';
  return home + AHomeDefault;
}

}  // namespace

TProgramFolders TProgramFolders::For(const std::string& AExecutableFolder, bool AFolderWritable,
                                     const TEnvironment& AEnvironment) {
  TProgramFolders folders;
  if (AFolderWritable && !IsSystemProgramFolder(AExecutableFolder)) {
    folders.SettingsFile = AExecutableFolder + kSettingsFileName;
    folders.DataFolder = AExecutableFolder;
    return folders;
  }
  folders.Installed = true;
  folders.SettingsFile =
      BaseFolder(AEnvironment, "XDG_CONFIG_HOME", ".config/") + "qarn/" + kSettingsFileName;
  folders.DataFolder = BaseFolder(AEnvironment, "XDG_STATE_HOME", ".local/state/") + "qarn/";
  return folders;
}

TProgramFolders TProgramFolders::Current() {
  const std::string executableFolder = platform::ExecutableFolder();
  TProgramFolders folders = For(executableFolder, platform::FolderWritable(executableFolder),
                                [](const std::string& AName) -> std::optional<std::string> {
                                  const char* value = std::getenv(AName.c_str());
                                  if (!value) return std::nullopt;
                                  return std::string(value);
                                });
  if (folders.Installed) {
    platform::MakePrivateFolders(
        folders.SettingsFile.substr(0, folders.SettingsFile.rfind('/') + 1));
    platform::MakePrivateFolders(folders.DataFolder);
  }
  return folders;
}
