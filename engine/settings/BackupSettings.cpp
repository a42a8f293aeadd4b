/*
 * Reads the [Backup] section into TBackupOptions and writes its Folder key, opening the settings
 * file anew on each call.
 */
#include "BackupSettings.h"

#include <charconv>

#include "TIniFile.h"
#include "text/TextRules.h"

TBackupOptions LoadBackupOptions(const std::string& AIniFileName) {
  TIniFile ini(AIniFileName);
  TBackupOptions options;
  options.Folder = ini.ReadString("Backup", "Folder", "");
  const std::string keep = Trim(ini.ReadString("Backup", "Keep", ""));
  int value = 0;
  // from_chars stops at the first non-digit, so "5x" passes the error check and is refused only by
  // the end test; a negative or overflowing value keeps the default.
  auto [end, error] = std::from_chars(keep.data(), keep.data() + keep.size(), value);
  if (!keep.empty() && error == std::errc() && end == keep.data() + keep.size() && value >= 0)
    options.Keep = value;
  return options;
}

void SaveBackupFolder(const std::string& AIniFileName, const std::string& AFolder) {
  TIniFile(AIniFileName).WriteString("Backup", "Folder", AFolder);
}
