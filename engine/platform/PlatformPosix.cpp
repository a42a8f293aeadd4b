/*
 * Implements the platform functions for Linux with POSIX and Linux calls. They cover executable
 * paths from /proc, user and group names, and program lookup along PATH. Child processes start
 * through fork and execve with a filtered environment, and a non-blocking conversation runs over
 * two named pipes held under flock. Other functions remove stale leftovers, make private, scratch
 * and replaced files, and report disk space and locale-aware date and number formats.
 * TChildProcess and TPipeConversation keep per-object state; a conversation queues with Send,
 * moves data with repeated Exchange calls and ends input with CloseInput.
 */
#include "Platform.h"

#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdio.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <langinfo.h>
#include <locale.h>

// The process environment, read by TChildProcess to build the child's filtered copy.
extern char** environ;

namespace platform {

std::string ExecutablePath() {
  std::string path(4096, '\0');
  // readlink adds no terminating NUL, so the buffer is cut to the returned length.
  ssize_t size = readlink("/proc/self/exe", path.data(), path.size());
  if (size <= 0) return "";
  path.resize(static_cast<size_t>(size));
  return path;
}

std::string ExecutableFolder() {
  const std::string path = ExecutablePath();
  if (path.empty()) return "./";
  // Keeps everything through the last slash: "/opt/app/bin/tool" gives "/opt/app/bin/".
  return path.substr(0, path.rfind('/') + 1);
}

std::string IsqlProgramName() { return "isql-fb"; }

bool FileExists(const std::string& path) {
  struct stat info {};
  // stat follows links, and only regular files count, so a folder gives false.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void DeleteFileIfExists(const std::string& path) { unlink(path.c_str()); }

std::string UserName() {
  if (const passwd* user = getpwuid(geteuid())) return user->pw_name;
  // With no user entry for the effective uid, the number itself is returned.
  return std::to_string(geteuid());
}

std::string OwningGroup(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {};
  if (const group* owner = getgrgid(info.st_gid)) return owner->gr_name;
  return std::to_string(info.st_gid);
}

std::string FirebirdLockFolder() {
  // The engine's own rule: FIREBIRD_LOCK when set, else its folder under the temporary folder.
  const char* lock = std::getenv("FIREBIRD_LOCK");
  // An empty variable counts as unset.
  return lock && *lock ? lock : "/tmp/firebird/";
}

bool FolderWritable(const std::string& folder) {
  return access(folder.c_str(), W_OK) == 0;
}

void MakePrivateFolders(const std::string& folder) {
  // The search starts at index 1 so that a leading root slash makes no empty name. For "/a/b/c",
  // mkdir tries "/a" and "/a/b", and then the whole path below. Errors, EEXIST included, are
  // ignored, and existing folders keep their mode.
  for (size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1))
    mkdir(folder.substr(0, at).c_str(), 0700);
  if (!folder.empty() && folder.back() != '/') mkdir(folder.c_str(), 0700);
}

std::optional<std::string> FindProgram(const std::string& name) {
  // A name with a slash is taken as a path and checked only for execute permission.
  if (name.find('/') != std::string::npos)
    return access(name.c_str(), X_OK) == 0 ? std::optional<std::string>(name) : std::nullopt;
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  std::string dirs = path;
  size_t start = 0;
  // Using <= lets a trailing colon yield one last empty element. Empty elements are skipped rather
  // than meaning the working folder: "/usr/bin::/bin" tries /usr/bin, then /bin.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (!dir.empty()) {
      std::string candidate = dir + "/" + name;
      if (FileExists(candidate) && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

namespace {

// What a child takes of the caller's environment: the program search, the locale and time
// zone, the home and temporary folders, and Firebird's own settings (its root, lock and
// temporary folders, the login it falls back on). Nothing else, so that a secret of the
// caller's (a server password in a variable) never reaches a child.
bool PassedToChildren(const std::string& entry) {
  static const char* const kNames[] = {"PATH", "HOME", "LANG", "LANGUAGE", "TZ", "TMPDIR", "TMP", "TEMP",
                                       "FIREBIRD", "FIREBIRD_LOCK", "FIREBIRD_TMP", "FIREBIRD_MSG", "ISC_USER"};
  // An entry without '=' yields the whole entry as its name; rfind at 0 is a prefix test, so every
  // LC_ variable passes.
  std::string name = entry.substr(0, entry.find('='));
  if (name.rfind("LC_", 0) == 0) return true;
  for (const char* allowed : kNames)
    if (name == allowed) return true;
  return false;
}

}  // namespace

TChildProcess::TChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                             const TEnvironment& extraEnvironment, bool quiet) {
  // The lookup runs before fork; when it fails, Started stays false and nothing is forked.
  std::optional<std::string> resolved = FindProgram(program);
  if (!resolved) {
    FResult.StartError = "program not found";
    return;
  }
  std::vector<std::string> argStore;
  // argv[0] is the name as given, not the resolved path.
  argStore.push_back(program);
  argStore.insert(argStore.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> envStore;
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    bool overridden = false;
    // A caller entry whose key an extra pair names is dropped, and every extra pair is appended
    // after the filter. So extraEnvironment both overrides variables and adds ones the allow-list
    // would refuse.
    for (const auto& [key, value] : extraEnvironment)
      overridden = overridden || entry.rfind(key + "=", 0) == 0;
    if (!overridden && PassedToChildren(entry)) envStore.push_back(entry);
  }
  for (const auto& [key, value] : extraEnvironment) envStore.push_back(key + "=" + value);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  // Everything the child needs is ready before the fork: between fork and exec only
  // system calls run.
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) {
    FResult.StartError = std::strerror(errno);
    return;
  }
  if (pid == 0) {
    // The child is killed when its parent dies. The getppid check covers a parent that died
    // between fork and prctl, since the child would already have a new parent.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);  // the caller died before the line above
    // Standard input always comes from the null device when it opens; devNull itself is closed by
    // close_range below when above 2.
    int devNull = open("/dev/null", O_RDWR);
    if (devNull >= 0) {
      dup2(devNull, STDIN_FILENO);
      if (quiet) {
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
      }
    }
    // The caller's databases, lock files and sockets stay the caller's.
    close_range(3, ~0U, 0);
    // execve returns only on failure; _exit then skips the stream flushes and exit handlers copied
    // from the parent, and 127 becomes the exit code.
    execve(resolved->c_str(), argv.data(), envp.data());
    _exit(127);
  }
  FPid = pid;
  FResult.Started = true;
}

TChildProcess::~TChildProcess() {
  // Only a started, unreaped child is killed; Wait then reaps it.
  if (FPid <= 0 || FEnded) return;
  kill(FPid, SIGKILL);
  Wait();
}

void TChildProcess::Reaped(int status) {
  FEnded = true;
  // Without WUNTRACED, a reaped status is either a normal exit or a signal, so one field is set
  // and the other keeps its default (-1 or 0).
  if (WIFEXITED(status)) FResult.ExitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) FResult.Signal = WTERMSIG(status);
}

bool TChildProcess::Ended() {
  if (FPid <= 0 || FEnded) return true;
  int status = 0;
  // WNOHANG returns 0 while the child runs, leaving FEnded false.
  pid_t done = waitpid(FPid, &status, WNOHANG);
  if (done == FPid) Reaped(status);
  return FEnded;
}

const TProcessResult& TChildProcess::Wait() {
  if (FPid <= 0 || FEnded) return FResult;
  int status = 0;
  while (waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
  }
  Reaped(status);
  return FResult;
}

TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                          const TEnvironment& extraEnvironment) {
  TChildProcess child(program, arguments, extraEnvironment);
  // Wait has reaped the child, so its destructor does nothing; a child that never started returns
  // its StartError.
  return child.Wait();
}

void CreatePipeFile(const std::string& path) {
  // Mode 0600 is further trimmed by the umask.
  if (mkfifo(path.c_str(), S_IRUSR | S_IWUSR) != 0)
    throw std::runtime_error("Cannot create file \"" + path + "\". " + std::strerror(errno));
}

TPipeConversation::TPipeConversation(const std::string& inputPipe, const std::string& outputPipe) {
  // Opened for reading as well, the input pipe opens at once, before the child has opened it;
  // the child sees its end once this side closes it.
  FInput = open(inputPipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (FInput < 0) throw std::runtime_error("Cannot open file \"" + inputPipe + "\". " + std::strerror(errno));
  // A read-only O_NONBLOCK open of a pipe succeeds even before any writer has opened it.
  FOutput = open(outputPipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (FOutput < 0) {
    // errno is saved before close can change it.
    int error = errno;
    close(FInput);
    throw std::runtime_error("Cannot open file \"" + outputPipe + "\". " + std::strerror(error));
  }
  // The locks are tried without waiting and their result is ignored; RemoveStaleFiles treats a
  // pipe it cannot lock as in use.
  flock(FInput, LOCK_EX | LOCK_NB);
  flock(FOutput, LOCK_EX | LOCK_NB);
}

TPipeConversation::~TPipeConversation() {
  if (FInput >= 0) close(FInput);
  close(FOutput);
}

// Nothing is written here; Exchange moves the queue into the pipe.
void TPipeConversation::Send(const std::string& text) { FPending += text; }

void TPipeConversation::CloseInput() {
  FClosing = true;
  // With text still queued, closing waits: Exchange calls CloseInput again once the queue drains,
  // with FClosing still set.
  if (FPending.empty() && FInput >= 0) {
    close(FInput);
    FInput = -1;
  }
}

std::string TPipeConversation::Exchange(int milliseconds) {
  // The input is polled only while there is something to write; with a count of 1, the second
  // entry is never looked at.
  pollfd fds[2] = {{FOutput, POLLIN, 0}, {FInput, POLLOUT, 0}};
  bool writing = !FPending.empty() && FInput >= 0;
  // An interrupted poll goes on as if it timed out, still trying the non-blocking read.
  int ready = poll(fds, writing ? 2 : 1, milliseconds);
  if (ready < 0 && errno != EINTR) throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
  if (writing && (fds[1].revents & POLLOUT)) {
    // One non-blocking write of as much as the pipe takes; a partial write leaves the rest queued
    // for the next call.
    ssize_t written = write(FInput, FPending.data(), FPending.size());
    if (written > 0) FPending.erase(0, static_cast<size_t>(written));
    if (FPending.empty() && FClosing) CloseInput();
  }
  std::string output;
  char buffer[65536];
  for (;;) {
    // Drains until read returns 0 (no writer) or -1 (empty), so one call may gather many blocks.
    ssize_t got = read(FOutput, buffer, sizeof(buffer));
    if (got <= 0) break;
    output.append(buffer, static_cast<size_t>(got));
  }
  // A pipe no writer holds any more reads as ended at once: wait a little instead of turning.
  if (output.empty() && (fds[0].revents & POLLHUP)) usleep(static_cast<useconds_t>(std::min(milliseconds, 5)) * 1000);
  return output;
}

int RemoveStaleFiles(const std::string& folder, const std::string& prefix, const std::vector<std::string>& suffixes,
                     long minimumAgeSeconds) {
  DIR* dir = opendir(folder.c_str());
  // An unreadable folder counts as zero removed.
  if (!dir) return 0;
  int removed = 0;
  const std::time_t now = std::time(nullptr);
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name.rfind(prefix, 0) != 0) continue;
    bool suffixed = false;
    for (const auto& suffix : suffixes)
      suffixed = suffixed || (name.size() > prefix.size() + suffix.size() &&
                              name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0);
    if (!suffixed) continue;
    std::string path = folder + name;
    struct stat info {};
    // lstat does not follow links; only regular files and pipes go on.
    if (lstat(path.c_str(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode))) continue;
    // Only files of the real user are touched, and files changed less than minimumAgeSeconds ago
    // stay.
    if (info.st_uid != getuid() || now - info.st_mtime < minimumAgeSeconds) continue;
    // A run still going on holds its pipe locked.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    // flock fails at once while another open holds the lock; ours goes with close.
    bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (free && unlink(path.c_str()) == 0) ++removed;
    close(fd);
  }
  closedir(dir);
  return removed;
}

std::string CreatePrivateFile(const std::string& folder, const std::string& prefix,
                              const std::string& suffix) {
  std::string pattern = folder + prefix + "XXXXXX" + suffix;
  // mkostemps fills the six X with random characters, keeping the last suffix.size() bytes fixed,
  // and makes the file exclusively with mode 0600; pattern then holds the real name.
  int fd = mkostemps(pattern.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("Cannot create file \"" + pattern + "\". " + std::strerror(errno));
  // Only the name is returned; the empty file stays.
  close(fd);
  return pattern;
}

bool CreateNewFile(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST) return false;
  if (fd < 0) throw std::runtime_error("Cannot create file \"" + path + "\". " + std::strerror(errno));
  close(fd);
  return true;
}

void AppendToFile(const std::string& path, const std::string& bytes) {
  // O_APPEND places each write at the current end; O_NOFOLLOW refuses a link at the final name.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw std::runtime_error("Cannot open file \"" + path + "\". " + std::strerror(errno));
  ssize_t written;
  do {
    written = write(fd, bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
  int error = errno;
  close(fd);
  // A short write, or an error after the EINTR retries, is raised with the errno saved before
  // close.
  if (written != static_cast<ssize_t>(bytes.size()))
    throw std::runtime_error("Cannot write file \"" + path + "\". " +
                             (written < 0 ? std::strerror(error) : "Short write"));
}

void RenameNoReplace(const std::string& path, const std::string& newPath) {
  // RENAME_NOREPLACE makes an existing target fail with EEXIST instead of being overwritten;
  // relative paths resolve against the working folder.
  if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) != 0)
    throw std::runtime_error("Cannot rename \"" + path + "\" to \"" + newPath + "\". " +
                             std::strerror(errno));
}

bool CopyOwnerAndMode(const std::string& model, const std::string& path) {
  struct stat info {};
  if (stat(model.c_str(), &info) != 0) return false;
  bool owned = chown(path.c_str(), info.st_uid, info.st_gid) == 0;
  // chmod is tried even when chown failed; the mode is masked to permission and special bits.
  return chmod(path.c_str(), info.st_mode & 07777) == 0 && owned;
}

TScratchFile::TScratchFile(const std::string& folder) {
  std::string pattern = folder + "qarn-scratch-XXXXXX";
  // mkostemp makes the file exclusively with mode 0600.
  FFile = mkostemp(pattern.data(), O_CLOEXEC);
  if (FFile < 0)
    throw std::runtime_error("Cannot create file \"" + pattern + "\". " + std::strerror(errno));
  // Out of the folder at once: nothing is left behind, whichever way the process ends.
  unlink(pattern.c_str());
}

TScratchFile::~TScratchFile() {
  // Closing the last descriptor of the unlinked file frees its space.
  close(FFile);
}

void TScratchFile::Append(const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  for (size_t done = 0; done < size;) {
    // pwrite at FSize + done ignores the file offset. FSize grows only after every byte is in, so
    // a failed Append leaves Size as it was.
    ssize_t n = pwrite(FFile, bytes + done, size - done, static_cast<off_t>(FSize + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      throw std::runtime_error(std::string("Cannot write scratch file. ") + std::strerror(errno));
    done += static_cast<size_t>(n);
  }
  FSize += size;
}

void TScratchFile::ReadAt(std::uint64_t offset, void* data, size_t size) const {
  char* bytes = static_cast<char*>(data);
  for (size_t done = 0; done < size;) {
    // pread moves no shared offset, so threads may read at once. A 0 return (past the end) is an
    // error, since exactly size bytes are needed.
    ssize_t n = pread(FFile, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      throw std::runtime_error(std::string("Cannot read scratch file. ") + std::strerror(errno));
    done += static_cast<size_t>(n);
  }
}

void ReplaceFile(const std::string& path, const std::string& bytes) {
  size_t slash = path.rfind('/');
  // A path without a slash lives in the working folder: "notes.txt" gives folder "./" and
  // temporary "./notes.txt.XXXXXX".
  std::string folder = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temporary = folder + name + ".XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("Cannot create file \"" + temporary + "\". " + std::strerror(errno));
  // The file keeps its permissions; a new one gets those the user's mask allows.
  struct stat existing {};
  mode_t mode;
  if (stat(path.c_str(), &existing) == 0) {
    mode = existing.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is set to 0 and restored at once; with mask
    // 022, a new file gets 0644.
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  // Each later step runs only while every earlier one succeeded, since mkostemp made the file
  // 0600.
  bool written = fchmod(fd, mode) == 0;
  for (size_t done = 0; written && done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += static_cast<size_t>(n);
  }
  written = written && fsync(fd) == 0;
  int error = errno;
  // A failing close also counts as a failed write.
  written = close(fd) == 0 && written;
  if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
    // When every write succeeded, the failing step was rename, so its errno replaces the saved
    // one.
    if (written) error = errno;
    unlink(temporary.c_str());
    throw std::runtime_error("Cannot write file \"" + path + "\". " + std::strerror(error));
  }
}

std::optional<TDiskSpace> DiskSpaceOf(std::FILE* file) {
  struct statvfs disk {};
  if (!file || fstatvfs(fileno(file), &disk) != 0) return std::nullopt;
  const auto unit = static_cast<int64_t>(disk.f_frsize);
  // f_frsize is the unit for both counts; f_bavail leaves out blocks reserved for the superuser.
  // For example, 1000 blocks of 4096 make 4,096,000 bytes.
  return TDiskSpace{static_cast<int64_t>(disk.f_blocks) * unit,
                    static_cast<int64_t>(disk.f_bavail) * unit};
}

std::string FormatLocalDateTime(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  // The user's regional formats: LC_TIME of the environment, not the program's C locale.
  locale_t userLocale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (!userLocale) userLocale = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
  // The formats are copied into strings because a later nl_langinfo_l call may overwrite what it
  // returned.
  std::string dateFormat = nl_langinfo_l(D_FMT, userLocale);
  std::string timeFormat = nl_langinfo_l(T_FMT, userLocale);
  char buffer[128];
  std::string text;
  // strftime_l returns 0 for an empty or overlong result, and the text then stays empty.
  if (strftime_l(buffer, sizeof(buffer), dateFormat.c_str(), &local, userLocale) > 0) text = buffer;
  // Exactly 00:00:00 gives the date alone.
  if (local.tm_hour != 0 || local.tm_min != 0 || local.tm_sec != 0) {
    if (strftime_l(buffer, sizeof(buffer), timeFormat.c_str(), &local, userLocale) > 0)
      text += std::string(" ") + buffer;
  }
  freelocale(userLocale);
  return text;
}

std::string FormatIsoDateTime(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  char buffer[64];
  if (std::strftime(buffer, sizeof(buffer), "%Y-%m-%dT%H:%M:%S%z", &local) == 0) return {};
  // The offset as ISO 8601 writes it in the extended format: -03:00, not -0300.
  std::string text = buffer;
  // The colon goes before the last two characters: "-0300" becomes "-03:00".
  text.insert(text.size() - 2, ":");
  return text;
}

TNumberFormat UserNumberFormat() {
  // LC_NUMERIC of the environment, as for dates: the program itself stays in the C locale.
  TNumberFormat format;
  locale_t userLocale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  // Without a user locale, the defaults "." and an empty thousands separator stay.
  if (!userLocale) return format;
  format.DecimalSeparator = nl_langinfo_l(RADIXCHAR, userLocale);
  format.ThousandSeparator = nl_langinfo_l(THOUSEP, userLocale);
  freelocale(userLocale);
  if (format.DecimalSeparator.empty()) format.DecimalSeparator = ".";
  return format;
}

}  // namespace platform
