#pragma once

#include <optional>
#include <string>

// The folder a row's file goes into, made ready before its transfer. The folder of AFinalPath
// (the row's Pasta, with any subfolder its file name gives) is used when it exists. When it is
// missing it is made, folders above it included, but only inside AListFolder, the folder the
// download list was read from (empty: the current directory): never elsewhere, neither through
// ".." nor a link, nor on a drive-letter path. Returns why the row cannot be written (in
// Portuguese, naming the file AName and its folder as the list gives them), or nothing when
// the folder is ready.
std::optional<std::string> PrepareRowFolder(const std::string& AFinalPath, const std::string& AName,
                                            const std::string& AListFolder);

// The folder of a row's file as the messages name it: as the list gives it, or "atual" for
// the current folder.
std::string FolderForDisplay(const std::string& AFinalPath);
