/*
 * Keeps a report folder open by descriptor after checking that it is a real folder owned by the
 * effective user. All later file work goes through openat-family calls on that descriptor, so a
 * later change to the folder's path does not redirect it. Create and Replace make each file
 * exclusively under a hidden random temporary name and then rename it into place. Replace writes
 * and syncs before that rename, while Create renames the still empty file at once. TReportFile
 * owns one descriptor with its display path, writing unbuffered and reading by position.
 */
#include "TReportFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "EUpdaterError.h"

namespace {

// Call this before any other system call can overwrite errno; Rename saves it before unlinkat for
// that reason.
std::string Reason() {
  return std::strerror(errno);
}

[[noreturn]] void Refuse(const std::string& AFolder, const std::string& AWhy) {
  throw EUpdaterError("Pasta de relatorio recusada: " + AFolder + ": " + AWhy);
}

// A name no other file of the folder has yet: hidden, after the file it becomes.
std::string TemporaryName(const std::string& AName) {
  // The pool holds 36 characters (sizeof also counts the terminating NUL, hence the minus one).
  // For AName "run.log" the result has the shape ".run.log." plus 8 drawn characters plus ".tmp".
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::string name = "." + AName + ".";
  for (int i = 0; i < 8; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  return name + ".tmp";
}

}  // namespace

TReportFile::~TReportFile() {
  if (FFd >= 0) close(FFd);
}

TReportFile::TReportFile(TReportFile&& AOther) noexcept
    : FFd(AOther.FFd), FPath(std::move(AOther.FPath)) {
  // Leaving -1 in the source stops its destructor from closing the descriptor now owned here; with
  // move assignment deleted, this is the only transfer.
  AOther.FFd = -1;
}

void TReportFile::Write(const std::string& ABytes) {
  // write may take fewer bytes than asked, so the loop resumes from done; a call cut by a signal
  // is retried.
  for (size_t done = 0; done < ABytes.size();) {
    ssize_t written = write(FFd, ABytes.data() + done, ABytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    // A return of 0 counts as failure too, so the loop cannot spin without progress.
    if (written <= 0) throw EUpdaterError("Arquivo nao pode ser gravado: " + FPath + ": " + Reason());
    done += static_cast<size_t>(written);
  }
}

void TReportFile::Sync() {
  if (fsync(FFd) != 0)
    throw EUpdaterError("Arquivo nao pode ser gravado: " + FPath + ": " + Reason());
}

// pread leaves the append offset that Write uses untouched. The loop stops at end of file (0) or
// the first error and returns what it has; an unreadable file gives an empty string.
std::string TReportFile::ReadAll() const {
  std::string bytes;
  char block[65536];
  for (off_t at = 0;;) {
    ssize_t got = pread(FFd, block, sizeof block, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return bytes;
    bytes.append(block, static_cast<size_t>(got));
    at += got;
  }
}

TReportFolder::TReportFolder(const std::string& APath, bool ACreate) : FPath(APath) {
  // "folder/" would follow a link named "folder": the check is on the name itself.
  std::string folder = APath;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // FPath keeps the caller's spelling for messages, plus a separator: "out" becomes "out/". An
  // empty path makes lstat fail below.
  if (FPath.empty() || FPath.back() != '/') FPath += '/';
  struct stat info {};
  // Creation is tried only when the name is truly missing. create_directories reports through
  // error_code, so any failure surfaces at the second lstat with its errno.
  if (lstat(folder.c_str(), &info) != 0 && errno == ENOENT && ACreate) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
  }
  if (lstat(folder.c_str(), &info) != 0)
    throw EUpdaterError("Pasta de relatorio nao pode ser criada: " + APath + ": " + Reason());
  // lstat does not follow links, so a link named as the folder is refused before it is opened.
  if (S_ISLNK(info.st_mode)) Refuse(APath, "e um link simbolico");
  // O_NOFOLLOW catches the name turning into a link after lstat; O_CLOEXEC keeps the descriptor
  // out of child programs.
  FFolder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (FFolder < 0) {
    // ELOOP comes from O_NOFOLLOW meeting a link, ENOTDIR from O_DIRECTORY meeting a non-folder.
    if (errno == ELOOP || errno == ENOTDIR) Refuse(APath, "nao e uma pasta");
    throw EUpdaterError("Pasta de relatorio nao pode ser aberta: " + APath + ": " + Reason());
  }
  // What was opened is what is checked: a folder swapped in after lstat is caught here.
  if (fstat(FFolder, &info) != 0 || !S_ISDIR(info.st_mode)) {
    close(FFolder);
    Refuse(APath, "nao e uma pasta");
  }
  // The descriptor is closed by hand because a constructor that throws runs no destructor.
  if (info.st_uid != geteuid()) {
    close(FFolder);
    Refuse(APath, "pertence a outro usuario");
  }
}

TReportFolder::~TReportFolder() {
  if (FFolder >= 0) close(FFolder);
}

int TReportFolder::CreateTemporary(const std::string& AName, std::string& ATemporary) const {
  // Only a name collision (EEXIST) tries again, up to 100 times; any other error stops at once and
  // is reported with its errno.
  for (int attempt = 0; attempt < 100; ++attempt) {
    ATemporary = TemporaryName(AName);
    // O_EXCL with O_NOFOLLOW means a file or link already at the temporary name is never opened;
    // the umask trims mode 0666.
    int fd = openat(FFolder, ATemporary.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  throw EUpdaterError("Arquivo nao pode ser criado: " + FPath + AName + ": " + Reason());
}

void TReportFolder::Rename(const std::string& ATemporary, const std::string& AName) const {
  // renameat replaces whatever holds AName, a link included, in one step, without following it.
  if (renameat(FFolder, ATemporary.c_str(), FFolder, AName.c_str()) == 0) return;
  const std::string why = Reason();
  unlinkat(FFolder, ATemporary.c_str(), 0);
  throw EUpdaterError("Arquivo nao pode ser criado: " + FPath + AName + ": " + why);
}

TReportFile TReportFolder::Create(const std::string& AName) const {
  std::string temporary;
  // The file owns the descriptor before Rename runs, so a throwing Rename still closes it; its
  // path is the final name.
  TReportFile file(CreateTemporary(AName, temporary), FPath + AName);
  Rename(temporary, AName);
  return file;
}

void TReportFolder::Replace(const std::string& AName, const std::string& ABytes) const {
  std::string temporary;
  TReportFile file(CreateTemporary(AName, temporary), FPath + AName);
  try {
    file.Write(ABytes);
    // Syncing before the rename means the name never points at bytes that are not yet on the disk.
    file.Sync();
  } catch (const EUpdaterError&) {
    // The old file stays as it was; the half-written one goes.
    unlinkat(FFolder, temporary.c_str(), 0);
    throw;
  }
  Rename(temporary, AName);
}

TReportFile TReportFolder::OpenForAppend(const std::string& AName, bool& AExisted) const {
  const std::string path = FPath + AName;
  // The name is opened first without O_CREAT and created exclusively only on ENOENT, so a name
  // that appears between the two calls fails with EEXIST rather than being opened.
  int fd = openat(FFolder, AName.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  // AExisted reflects only the first open.
  AExisted = fd >= 0;
  if (fd < 0 && errno == ENOENT)
    fd = openat(FFolder, AName.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                0666);
  // ELOOP here means the name is a symbolic link (O_NOFOLLOW).
  if (fd < 0 && errno == ELOOP)
    throw EUpdaterError("Arquivo recusado: " + path + ": e um link simbolico");
  if (fd < 0 && errno == EISDIR)
    throw EUpdaterError("Arquivo recusado: " + path + ": nao e um arquivo comum");
  if (fd < 0) throw EUpdaterError("Arquivo nao pode ser aberto: " + path + ": " + Reason());
  // Wrapped before the checks, so each refusal below closes the descriptor.
  TReportFile file(fd, path);
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    throw EUpdaterError("Arquivo recusado: " + path + ": nao e um arquivo comum");
  // A link count other than 1 means the same file is reachable under another name.
  if (info.st_nlink != 1)
    throw EUpdaterError("Arquivo recusado: " + path + ": tem outro nome (link fisico)");
  if (info.st_uid != geteuid())
    throw EUpdaterError("Arquivo recusado: " + path + ": pertence a outro usuario");
  return file;
}

bool TReportFolder::Holds(const std::string& AName) const {
  struct stat info {};
  // AT_SYMLINK_NOFOLLOW looks at the name itself, so a dangling link still counts.
  return fstatat(FFolder, AName.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool TReportFolder::HasFile(const std::string& AName) const {
  return FileSize(AName) >= 0;
}

int64_t TReportFolder::FileSize(const std::string& AName) const {
  struct stat info {};
  if (fstatat(FFolder, AName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
    return -1;
  return static_cast<int64_t>(info.st_size);
}

void TReportFolder::Remove(const std::string& AName) const {
  // The result is ignored, so a missing name is no error; flag 0 removes only non-folders.
  unlinkat(FFolder, AName.c_str(), 0);
}
