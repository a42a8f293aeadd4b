#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "BackupRecord.h"
#include "TFbService.h"

// Where backups go and what they are called, and which of them are let go.

// The folder a database's backups go into, ending with a separator: the configured one, or
// "backups/" in the data folder for a database opened embedded, or the database's own folder
// on the server for one a server serves (whose service manager writes the file on its own
// disk). A local folder is made absolute. Raises EBackupError for a server's database named
// without a folder (an alias) when no folder is configured.
std::string BackupFolderFor(const fb::TServiceAddress& AAddress, const std::string& AConfigured,
                            const std::string& ADataFolder);

// The name a database's backups carry: the file's name without its folder and extension,
// each character a file name cannot safely hold replaced by "_"; "banco" when none is left.
std::string BackupNameOf(const std::string& ADatabasePath);

// "<name>-<yyyymmdd>-<hhmmss>.fbk" in local time, "-<n>" before the extension from the
// second file of the same second on.
std::string BackupFileName(const std::string& AName, std::time_t ATime, int ANumber = 1);

// The name a replaced database is kept under beside itself: "<file without extension>
// -antes-da-restauracao-<yyyymmdd>-<hhmmss><AExtension>" in the same folder.
std::string KeptDatabaseName(const std::string& APath, std::time_t ATime,
                             const std::string& AExtension);

// A decimal number as Portuguese writes it, one decimal: "3,2".
std::string Decimal(double AValue);
// A file's size as the log shows it: "512 KB", "3,2 MB".
std::string SizeText(std::uintmax_t ABytes);

// Raises EBackupError "espaco livre insuficiente em ..." when the disk of a local folder has
// less than ANeeded bytes free for ordinary users; a disk that does not say passes.
void CheckFreeSpace(const std::string& AFolder, std::uintmax_t ANeeded);

// Of the backups the record holds for one database (oldest first), those on this machine's
// disk beyond the newest AKeep are removed, each reported to AOnLog; AKeep 0 keeps all.
// Only regular ".fbk" files the record names are ever touched.
void RemoveOlderBackups(const std::vector<TBackupEntry>& AEntries, int AKeep,
                        const std::function<void(const std::string&)>& AOnLog);
