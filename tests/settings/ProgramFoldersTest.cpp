/*
 * Checks where TProgramFolders puts the settings file and the data folder. A program whose own
 * folder it may write keeps them beside itself; otherwise they go in the user's XDG config and
 * state folders. The environment is given as a lookup function.
 */
#include <gtest/gtest.h>

#include <map>

#include "settings/ProgramFolders.h"

namespace {

// Turns a map into the lookup For takes; a name not in the map reads as unset (nullopt), which
// differs from a name mapped to an empty string.
TProgramFolders::TEnvironment Environment(std::map<std::string, std::string> AValues) {
  return [values = std::move(AValues)](const std::string& AName) -> std::optional<std::string> {
    auto found = values.find(AName);
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

TEST(ProgramFolders, AProgramInAWritableFolderOfItsOwnKeepsItsFilesBesideItself) {
  const TProgramFolders folders =
      TProgramFolders::For("/work/build/app/", true, Environment({{"HOME", "/home/op"}}));
  EXPECT_FALSE(folders.Installed);
  EXPECT_EQ(folders.SettingsFile, "/work/build/app/QarnAtualizador.Ini");
  EXPECT_EQ(folders.DataFolder, "/work/build/app/");
}

TEST(ProgramFolders, AnInstalledProgramUsesTheUsersFoldersByTheXdgConventions) {
  const struct {
    const char* Case;
    const char* Folder;
    bool Writable;
    std::map<std::string, std::string> Environment;
    const char* SettingsFile;
    const char* DataFolder;
  } cases[] = {
      {"a folder it cannot write",
       "/opt/qarn/",
       false,
       {{"HOME", "/home/op"}},
       "/home/op/.config/qarn/QarnAtualizador.Ini",
       "/home/op/.local/state/qarn/"},
      // Root may write /usr/bin, but a user's files do not belong there.
      {"a system program folder",
       "/usr/bin/",
       true,
       {{"HOME", "/root"}},
       "/root/.config/qarn/QarnAtualizador.Ini",
       "/root/.local/state/qarn/"},
      {"the XDG variables",
       "/usr/bin/",
       false,
       {{"HOME", "/home/op"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_STATE_HOME", "/st/"}},
       "/cfg/qarn/QarnAtualizador.Ini",
       "/st/qarn/"},
      // Relative or empty values are invalid by the conventions and ignored.
      {"relative XDG values",
       "/usr/bin/",
       false,
       {{"HOME", "/home/op/"}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_STATE_HOME", ""}},
       "/home/op/.config/qarn/QarnAtualizador.Ini",
       "/home/op/.local/state/qarn/"},
  };
  // HOME with a trailing slash still yields /home/op/.config, with no doubled slash, and
  // XDG_STATE_HOME /st/ likewise gives /st/qarn/.
  for (const auto& c : cases) {
    const TProgramFolders folders =
        TProgramFolders::For(c.Folder, c.Writable, Environment(c.Environment));
    EXPECT_TRUE(folders.Installed) << c.Case;
    EXPECT_EQ(folders.SettingsFile, c.SettingsFile) << c.Case;
    EXPECT_EQ(folders.DataFolder, c.DataFolder) << c.Case;
  }
}

}  // namespace
