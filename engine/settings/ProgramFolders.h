#pragma once

#include <functional>
#include <optional>
#include <string>

// Where the program keeps the files it writes: the settings file, and the folder of the
// failure log and isql's temporary files.
//
// A program run from a folder of its own (a build folder, a copy on a Windows machine) keeps
// them beside itself. An installed program cannot write there: when its folder is not
// writable, or is one of the system's program folders (under /usr, /bin or /sbin, which even
// root must not fill with a user's files), they go to the user's folders by the XDG
// conventions: the settings file to $XDG_CONFIG_HOME/qarn/ (~/.config/qarn/), the rest to
// $XDG_STATE_HOME/qarn/ (~/.local/state/qarn/).
struct TProgramFolders {
  std::string SettingsFile;  // "QarnAtualizador.Ini" in its folder
  std::string DataFolder;    // the failure log and temporary files; ends with a separator
  bool Installed = false;    // true when they are the user's folders

  // Looks up an environment variable; nullopt when it is not set.
  using TEnvironment = std::function<std::optional<std::string>(const std::string& AName)>;

  // The folders for a program in AExecutableFolder (ending with a separator). Relative
  // XDG values are ignored, as the conventions ask; without HOME the user's folders are
  // relative to the current folder. Makes no folder.
  static TProgramFolders For(const std::string& AExecutableFolder, bool AFolderWritable,
                             const TEnvironment& AEnvironment);
  // The running program's folders; when they are the user's, they are made (owner only)
  // the first time.
  static TProgramFolders Current();
};
