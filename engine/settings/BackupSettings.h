#pragma once

#include <string>

#include "backup/TDatabaseBackup.h"

// The [Backup] section of the settings file: Folder= (where backups go; missing or empty, the
// default of TBackupOptions) and Keep= (how many backups of each database stay; 0 keeps every
// one; missing, or anything but a whole number from 0 up, gives 5).
TBackupOptions LoadBackupOptions(const std::string& AIniFileName);
// Writes Folder= alone, as the window does when the operator chooses a backup folder; raises
// "Unable to write to <file>" when refused.
void SaveBackupFolder(const std::string& AIniFileName, const std::string& AFolder);
