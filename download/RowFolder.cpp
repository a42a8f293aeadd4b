#include "RowFolder.h"

#include <algorithm>
#include <filesystem>

#include "SystemErrorText.h"
#include "text/TextRules.h"

namespace fs = std::filesystem;

namespace {

bool HasDriveLetter(const std::string& AFolder) {
  return AFolder.size() >= 2 && AFolder[1] == ':' &&
         ((AFolder[0] >= 'A' && AFolder[0] <= 'Z') || (AFolder[0] >= 'a' && AFolder[0] <= 'z'));
}

// Whether APath is AFolder or lies under it, both absolute and with their links resolved.
bool IsInside(const fs::path& APath, const fs::path& AFolder) {
  auto folderEnd = AFolder.end();
  // A trailing separator is an empty last component: it does not count.
  if (!AFolder.empty() && AFolder.filename().empty()) --folderEnd;
  return std::mismatch(AFolder.begin(), folderEnd, APath.begin(), APath.end()).first == folderEnd;
}

// The path made absolute, with the links of the part that exists resolved; empty when the
// system cannot tell.
fs::path Resolved(const fs::path& APath) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(fs::absolute(APath, error), error);
  return error ? fs::path() : resolved;
}

}  // namespace

std::string FolderForDisplay(const std::string& AFinalPath) {
  const std::string folder = fs::path(AFinalPath).parent_path().string();
  return folder.empty() ? "atual" : folder;
}

std::optional<std::string> PrepareRowFolder(const std::string& AFinalPath, const std::string& AName,
                                            const std::string& AListFolder) {
  const fs::path folder = fs::path(AFinalPath).parent_path();
  if (folder.empty()) return std::nullopt;  // the current directory
  const std::string shown = folder.string();
  std::error_code error;
  const fs::file_status status = fs::status(folder, error);
  if (fs::is_directory(status)) return std::nullopt;
  if (fs::exists(status))
    return Format("A pasta %s de %s não pode ser usada: %s", shown.c_str(), AName.c_str(),
                  SystemErrorText(EEXIST).c_str());
  const fs::path listFolder = Resolved(AListFolder.empty() ? fs::path(".") : fs::path(AListFolder));
  const fs::path wanted = Resolved(folder);
  if (HasDriveLetter(shown) || listFolder.empty() || wanted.empty() ||
      !IsInside(wanted, listFolder))
    return Format("A pasta %s de %s não existe, e o programa só cria pastas dentro da pasta da "
                  "lista de downloads (%s)",
                  shown.c_str(), AName.c_str(), listFolder.string().c_str());
  fs::create_directories(wanted, error);
  if (error)
    return Format("A pasta %s de %s não existe e não pôde ser criada: %s", shown.c_str(),
                  AName.c_str(), SystemErrorText(error.value()).c_str());
  return std::nullopt;
}
