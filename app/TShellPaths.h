#pragma once

#include <string>

// Where the window keeps its files: the settings file, and the folder of isql, its temporary
// files and the failure log.
struct TShellPaths {
  std::string IniFileName;
  std::string ExecutableFolder;  // ending with a separator; empty: the executable's folder
};
