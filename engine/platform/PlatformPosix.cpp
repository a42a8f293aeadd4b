#include "Platform.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <langinfo.h>
#include <locale.h>

extern char** environ;

namespace platform {

std::string ExecutableFolder() {
  std::string path(4096, '\0');
  ssize_t size = readlink("/proc/self/exe", path.data(), path.size());
  if (size <= 0) return "./";
  path.resize(static_cast<size_t>(size));
  return path.substr(0, path.rfind('/') + 1);
}

std::string IsqlProgramName() { return "isql-fb"; }

bool FileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void DeleteFileIfExists(const std::string& path) { unlink(path.c_str()); }

std::optional<std::string> FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos)
    return access(name.c_str(), X_OK) == 0 ? std::optional<std::string>(name) : std::nullopt;
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  std::string dirs = path;
  size_t start = 0;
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

TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                          const std::vector<std::pair<std::string, std::string>>& extraEnvironment) {
  TProcessResult result;
  std::optional<std::string> resolved = FindProgram(program);
  if (!resolved) {
    result.StartError = "program not found";
    return result;
  }
  std::vector<std::string> argStore;
  argStore.push_back(program);
  argStore.insert(argStore.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> envStore;
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    bool overridden = false;
    for (const auto& [key, value] : extraEnvironment)
      overridden = overridden || entry.rfind(key + "=", 0) == 0;
    if (!overridden) envStore.push_back(entry);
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
    result.StartError = std::strerror(errno);
    return result;
  }
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);  // the caller died before the line above
    int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, STDIN_FILENO);
    // The caller's databases, lock files and sockets stay the caller's.
    close_range(3, ~0U, 0);
    execve(resolved->c_str(), argv.data(), envp.data());
    _exit(127);
  }
  result.Started = true;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.Signal = WTERMSIG(status);
  return result;
}

std::string CreatePrivateFile(const std::string& folder, const std::string& prefix,
                              const std::string& suffix) {
  std::string pattern = folder + prefix + "XXXXXX" + suffix;
  int fd = mkostemps(pattern.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("Cannot create file \"" + pattern + "\". " + std::strerror(errno));
  close(fd);
  return pattern;
}

void CreatePrivateFileAt(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) throw std::runtime_error("Cannot create file \"" + path + "\". " + std::strerror(errno));
  close(fd);
}

std::string FormatLocalDateTime(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  // The user's regional formats: LC_TIME of the environment, not the program's C locale.
  locale_t userLocale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (!userLocale) userLocale = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
  std::string dateFormat = nl_langinfo_l(D_FMT, userLocale);
  std::string timeFormat = nl_langinfo_l(T_FMT, userLocale);
  char buffer[128];
  std::string text;
  if (strftime_l(buffer, sizeof(buffer), dateFormat.c_str(), &local, userLocale) > 0) text = buffer;
  if (local.tm_hour != 0 || local.tm_min != 0 || local.tm_sec != 0) {
    if (strftime_l(buffer, sizeof(buffer), timeFormat.c_str(), &local, userLocale) > 0)
      text += std::string(" ") + buffer;
  }
  freelocale(userLocale);
  return text;
}

TNumberFormat UserNumberFormat() {
  // LC_NUMERIC of the environment, as for dates: the program itself stays in the C locale.
  TNumberFormat format;
  locale_t userLocale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (!userLocale) return format;
  format.DecimalSeparator = nl_langinfo_l(RADIXCHAR, userLocale);
  format.ThousandSeparator = nl_langinfo_l(THOUSEP, userLocale);
  freelocale(userLocale);
  if (format.DecimalSeparator.empty()) format.DecimalSeparator = ".";
  return format;
}

}  // namespace platform
