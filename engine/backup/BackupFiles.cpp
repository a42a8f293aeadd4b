/*
 * Works out where a backup goes, what it and a replaced database are called, and which older
 * backups are deleted, and formats sizes for messages. BackupFolderFor chooses the folder from the
 * service address: for a server, a path in the server's own separator style; for this machine, an
 * absolute local path. BackupNameOf and BackupFileName build the file name from the database path
 * and a local-time stamp. CheckFreeSpace measures a local disk against a needed size, and
 * RemoveOlderBackups deletes record entries beyond a kept count, newest first.
 */
#include "BackupFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "TDatabaseBackup.h"
#include "platform/Platform.h"
#include "text/TextRules.h"

namespace {

// Resolution is one second, so two names made in the same second are equal unless BackupFileName's
// number tells them apart.
std::string Stamp(std::time_t ATime) { return LocalTimeText(ATime, "%Y%m%d-%H%M%S"); }

// Both separators count, since the folder may be a Windows server's path read on another system.
bool EndsWithSeparator(const std::string& AFolder) {
  return !AFolder.empty() && (AFolder.back() == '/' || AFolder.back() == '\\');
}

}  // namespace

std::string Decimal(double AValue) {
  // One decimal, then the point becomes a comma: 1.5 gives "1.5", then "1,5".
  std::string text = Format("%.1f", AValue);
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

std::string SizeText(std::uintmax_t ABytes) {
  // Below 1 MiB the size rounds up to whole KB: 1 byte gives "1 KB", 1536 gives "2 KB", 0 gives "0
  // KB". From 1 MiB on, 3,355,443 bytes gives 3.2 and so "3,2 MB".
  if (ABytes < 1024 * 1024) return Format("%llu KB", static_cast<unsigned long long>((ABytes + 1023) / 1024));
  return Decimal(static_cast<double>(ABytes) / (1024.0 * 1024.0)) + " MB";
}

void CheckFreeSpace(const std::string& AFolder, std::uintmax_t ANeeded) {
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(AFolder, error);
  // Only strictly less space raises; exactly ANeeded bytes free passes.
  if (!error && space.available < ANeeded)
    throw EBackupError("espaco livre insuficiente em " + AFolder + ": " + SizeText(space.available) +
                       " livres, e o backup pode ocupar ate " + SizeText(ANeeded) +
                       " (o tamanho do banco)");
}

std::string BackupFolderFor(const fb::TServiceAddress& AAddress, const std::string& AConfigured,
                            const std::string& ADataFolder) {
  if (AAddress.OnServer) {
    // A configured server folder is kept as written, with a separator appended in its own style: a
    // backslash only when it holds a backslash and no slash ("D:\bk" gives "D:\bk\"), otherwise
    // "/" ("bk" gives "bk/").
    std::string folder = AConfigured;
    if (folder.empty()) {
      size_t cut = AAddress.DatabasePath.find_last_of("/\\");
      if (cut == std::string::npos)
        throw EBackupError("o caminho do banco no servidor nao traz a pasta (" +
                           AAddress.DatabasePath +
                           "): informe a pasta de backup no servidor ([Backup] Folder= ou --backup-dir)");
      // The path up to and including its last separator: "/data/db/app.fdb" gives "/data/db/".
      return AAddress.DatabasePath.substr(0, cut + 1);
    }
    // A server's own path style: a Windows server's folder ends with a backslash.
    if (!EndsWithSeparator(folder))
      folder += folder.find('\\') != std::string::npos && folder.find('/') == std::string::npos ? '\\' : '/';
    return folder;
  }
  std::string folder = AConfigured.empty() ? ADataFolder + "backups/" : AConfigured;
  // A relative folder resolves against the process's current directory; lexical normalising drops
  // "." and ".." parts without touching the disk, so the folder need not exist yet.
  folder = std::filesystem::absolute(folder).lexically_normal().string();
  return EndsWithSeparator(folder) ? folder : folder + "/";
}

std::string BackupNameOf(const std::string& ADatabasePath) {
  // With no separator, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
  // name.
  std::string name = ADatabasePath.substr(ADatabasePath.find_last_of("/\\") + 1);
  // dot > 0 keeps a name that starts with a dot, such as ".fdb", whole; "app.v2.fdb" gives
  // "app.v2".
  if (size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  for (char& c : name) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // Letters, digits and a few marks; bytes of UTF-8 characters stay as they are.
    if (!(std::isalnum(byte) || byte >= 0x80 || c == '-' || c == '_' || c == '.')) c = '_';
  }
  return name.empty() ? "banco" : name;
}

std::string BackupFileName(const std::string& AName, std::time_t ATime, int ANumber) {
  // Number 1 adds nothing, 2 adds "-2": "app-<stamp>-2.fbk".
  return AName + "-" + Stamp(ATime) + (ANumber > 1 ? "-" + std::to_string(ANumber) : "") + ".fbk";
}

std::string KeptDatabaseName(const std::string& APath, std::time_t ATime,
                             const std::string& AExtension) {
  // As in BackupNameOf, no separator makes folderEnd 0.
  size_t folderEnd = APath.find_last_of("/\\") + 1;
  size_t dot = APath.rfind('.');
  // A dot counts only after the folder part, so "/data.d/app" stays whole as the stem, while
  // "/db/app.fdb" gives the stem "/db/app".
  std::string stem = dot != std::string::npos && dot > folderEnd ? APath.substr(0, dot) : APath;
  return stem + "-antes-da-restauracao-" + Stamp(ATime) + AExtension;
}

void RemoveOlderBackups(const std::vector<TBackupEntry>& AEntries, int AKeep,
                        const std::function<void(const std::string&)>& AOnLog) {
  // A negative count keeps everything too.
  if (AKeep <= 0) return;
  // Newest first, each file once, only what is still here and looks like one of ours.
  std::vector<std::string> files;
  std::set<std::string> seen;
  // The record is oldest first, so walking it backwards lists the newest first.
  for (auto entry = AEntries.rbegin(); entry != AEntries.rend(); ++entry) {
    const std::string& file = entry->File;
    const bool ours = file.size() > 4 && file.compare(file.size() - 4, 4, ".fbk") == 0;
    // A file named by several lines, or no longer on this disk (removed, or a server's path), does
    // not use up a place among the kept ones.
    if (ours && platform::FileExists(file) && seen.insert(file).second) files.push_back(file);
  }
  // Everything from index AKeep on is older than the kept ones: with AKeep 5 and 7 files, files[5]
  // and files[6], the two oldest, go.
  for (size_t i = static_cast<size_t>(AKeep); i < files.size(); ++i) {
    std::error_code error;
    // The error_code overload does not throw, so one failed removal is logged and the rest still
    // go.
    std::filesystem::remove(files[i], error);
    if (AOnLog)
      AOnLog(error ? "[AVISO] Backup antigo nao removido: " + files[i] + ": " + error.message()
                   : "Backup antigo removido: " + files[i]);
  }
}
