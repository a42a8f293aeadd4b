/*
 * Runs a private MariaDB server as a child of the test process. The constructor installs a data
 * folder with mariadb-install-db, then tries up to kStartAttempts free ports. Each Start launches
 * mariadbd with NOTIFY_SOCKET naming a datagram socket and waits on that socket and on a pidfd
 * until the server reports READY=1, exits or runs out of time. Once the server is up, the
 * constructor logs in as root over the Unix socket, and Execute runs every statement through that
 * one connection. Stop closes the connection and ends the server, first with SIGTERM and then with
 * SIGKILL.
 */
#include "MariaDbServer.h"

#include <fcntl.h>
#include <mysql.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "Fixtures.h"
#include "LoopbackSockets.h"
#include "platform/Platform.h"

// The process environment, which EnvironmentWith copies.
extern char** environ;

namespace testsupport {

namespace {

// Five ports at most, 60 s for a start, and 30 s for a stop before SIGKILL.
constexpr int kStartAttempts = 5;
constexpr int kStartTimeoutMs = 60000;
constexpr int kStopTimeoutMs = 30000;

// Returns empty when the program is found nowhere, which MissingPrograms reports.
std::string ServerProgram(const std::string& AName) {
  if (auto found = platform::FindProgram(AName)) return *found;
  // Debian keeps the server in /usr/sbin, which an ordinary user's PATH may lack.
  for (std::string folder : {"/usr/sbin/", "/usr/local/sbin/"})
    if (access((folder + AName).c_str(), X_OK) == 0) return folder + AName;
  return {};
}

// The caller's environment with AName set to AValue.
std::vector<std::string> EnvironmentWith(const std::string& AName, const std::string& AValue) {
  // Entries starting with "AName=" are dropped, so the new value is the only one. With
  // NOTIFY_SOCKET=/x inherited and AValue "/y", the child sees only NOTIFY_SOCKET=/y.
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry)
    if (std::strncmp(*entry, (AName + "=").c_str(), AName.size() + 1) != 0)
      entries.emplace_back(*entry);
  entries.push_back(AName + "=" + AValue);
  return entries;
}

// Pointers into ATexts, null-terminated as execve expects; they hold only while ATexts lives and
// stays unchanged.
std::vector<char*> Pointers(std::vector<std::string>& ATexts) {
  std::vector<char*> pointers;
  for (auto& text : ATexts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts a program with no input and its output in ALog. The child gets SIGTERM when this
// process ends, so a crashed test leaves no server behind. Everything the child needs is
// prepared before the fork: after it, only async-signal-safe calls.
pid_t Spawn(std::vector<std::string> AArguments, std::vector<std::string> AEnvironment,
            const std::string& ALog) {
  // Built from the by-value copies before fork, so the child needs no allocation.
  std::vector<char*> argv = Pointers(AArguments);
  std::vector<char*> envp = Pointers(AEnvironment);
  // Taken before fork so the child can tell whether the parent died before prctl took effect:
  // getppid() then differs and the child quits.
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    // Input comes from /dev/null; output and errors go into ALog, truncated and readable by the
    // owner only.
    int input = open("/dev/null", O_RDONLY);
    int output = open(ALog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (input < 0 || output < 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0 || dup2(output, 2) < 0)
      _exit(127);
    // execve does no PATH search, so argv[0] must be a path. An empty one from ServerProgram fails
    // here, and the child exits with 127.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

// A descriptor that becomes readable when the process ends; -1 on kernels without pidfds.
// Through syscall(): the C++ declaration of glibc's wrapper does not link.
int PidFd(pid_t APid) { return static_cast<int>(syscall(SYS_pidfd_open, APid, 0)); }

// Waits for a child to end and returns its wait status.
int Reap(pid_t APid) {
  int status = 0;
  // Retries when a signal interrupts the wait; on any other error the status stays 0.
  while (waitpid(APid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Waits for a child to end, at most ATimeoutMs; true when it ended (and was reaped).
bool WaitForExit(pid_t APid, int ATimeoutMs) {
  // An ATimeoutMs of -1 waits without limit. Without a pidfd there is no timeout at all: Reap
  // blocks until the child ends.
  int pidfd = PidFd(APid);
  if (pidfd >= 0) {
    pollfd ended = {pidfd, POLLIN, 0};
    const int ready = poll(&ended, 1, ATimeoutMs);
    close(pidfd);
    // A poll error also falls through to the blocking reap.
    if (ready == 0) return false;
  }
  Reap(APid);
  return true;
}

// A datagram socket at APath for the server's "READY=1" (the systemd readiness protocol).
int NotifySocket(const std::string& APath) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path and its terminating null must fit in sun_path.
  if (APath.size() >= sizeof(address.sun_path)) throw std::runtime_error("path too long: " + APath);
  std::memcpy(address.sun_path, APath.c_str(), APath.size() + 1);
  // A socket file left by an earlier attempt would make bind fail.
  unlink(APath.c_str());
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    if (fd >= 0) close(fd);
    throw std::runtime_error(std::string("notify socket: ") + std::strerror(errno));
  }
  return fd;
}

}  // namespace

std::string TMariaDbServer::MissingPrograms() {
  std::string missing;
  // With both programs missing, the message lists "mariadbd, mariadb-install-db".
  for (const char* program : {"mariadbd", "mariadb-install-db"})
    if (ServerProgram(program).empty()) missing += std::string(missing.empty() ? "" : ", ") + program;
  if (missing.empty()) return {};
  return "MariaDB server programs not found (" + missing + "): install the package mariadb-server";
}

TMariaDbServer::TMariaDbServer(std::vector<std::string> AServerOptions)
    : FServerOptions(std::move(AServerOptions)) {
  const std::string data = FFolder.Path() + "data";
  const std::string installLog = FFolder.Path() + "install.log";
  // A starting server deletes every temporary table file it finds in its temporary folder,
  // those of another server running at the same time included: each gets a folder of its own.
  const std::string temporary = FFolder.Path() + "tmp";
  if (mkdir(temporary.c_str(), 0700) != 0) throw std::runtime_error("cannot create " + temporary);
  // Root gets ordinary password login with an empty password, which the connection below uses;
  // NOTIFY_SOCKET is emptied so an inherited value does not reach the installer.
  pid_t install = Spawn({ServerProgram("mariadb-install-db"), "--no-defaults", "--user=root",
                         "--datadir=" + data, "--auth-root-authentication-method=normal",
                         "--skip-test-db", "--tmpdir=" + temporary},
                        EnvironmentWith("NOTIFY_SOCKET", ""), installLog);
  const int status = Reap(install);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("mariadb-install-db failed:\n" + ReadFile(installLog));

  // Start returns false only when its port was taken, so only that case moves on to another port;
  // other failures throw.
  bool started = false;
  for (int attempt = 0; attempt < kStartAttempts && !started; ++attempt)
    started = Start(FreeLoopbackPort());
  if (!started) throw std::runtime_error("MariaDB found no free port");

  FRoot = mysql_init(nullptr);
  const unsigned socketProtocol = MYSQL_PROTOCOL_SOCKET;
  // The socket protocol keeps root's login off TCP, going through the socket path given below.
  mysql_options(FRoot, MYSQL_OPT_PROTOCOL, &socketProtocol);
  mysql_options(FRoot, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  if (!mysql_real_connect(FRoot, "localhost", "root", "", nullptr, 0,
                          (FFolder.Path() + "s.sock").c_str(), 0)) {
    std::string message = mysql_error(FRoot);
    // The destructor does not run when the constructor throws, so the server is stopped here.
    Stop();
    throw std::runtime_error("cannot log in to MariaDB as root: " + message);
  }
}

TMariaDbServer::~TMariaDbServer() { Stop(); }

bool TMariaDbServer::Start(unsigned APort) {
  const std::string folder = FFolder.Path();
  const std::string notifyPath = folder + "notify";
  const std::string errorLog = folder + "server.err";
  // The socket is created anew for each attempt, at the same path.
  int notify = NotifySocket(notifyPath);
  std::vector<std::string> arguments{ServerProgram("mariadbd"),
                                     "--no-defaults",
                                     "--user=root",
                                     "--datadir=" + folder + "data",
                                     "--socket=" + folder + "s.sock",
                                     "--port=" + std::to_string(APort),
                                     "--bind-address=127.0.0.1",
                                     "--pid-file=" + folder + "server.pid",
                                     "--log-error=" + errorLog,
                                     "--tmpdir=" + folder + "tmp"};
  arguments.insert(arguments.end(), FServerOptions.begin(), FServerOptions.end());
  FPid = Spawn(std::move(arguments), EnvironmentWith("NOTIFY_SOCKET", notifyPath),
               folder + "server.out");
  // Without a pidfd, an early exit shows up only as a timeout.
  int pidfd = PidFd(FPid);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  enum class TState { Waiting, Ready, Ended, TimedOut } state = TState::Waiting;
  while (state == TState::Waiting) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd fds[2] = {{notify, POLLIN, 0}, {pidfd, POLLIN, 0}};
    // The time left is clamped at 0, so past the deadline poll returns at once and the start
    // counts as timed out.
    const int ready = poll(fds, pidfd >= 0 ? 2 : 1, static_cast<int>(std::max<long>(left.count(), 0)));
    // An interrupted poll retries with the time that is then left.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      state = TState::TimedOut;
    } else if (fds[0].revents & POLLIN) {
      char message[4096];
      ssize_t size = recv(notify, message, sizeof(message) - 1, 0);
      if (size > 0 && std::string(message, static_cast<size_t>(size)).find("READY=1") != std::string::npos)
        state = TState::Ready;
    } else if (fds[1].revents) {
      state = TState::Ended;
    }
  }
  close(notify);
  if (pidfd >= 0) close(pidfd);
  if (state == TState::Ready) {
    FPort = APort;
    return true;
  }
  // A timed-out server is killed; in every failed case the child is reaped so no zombie remains.
  if (state == TState::TimedOut) kill(FPid, SIGKILL);
  WaitForExit(FPid, -1);
  FPid = -1;
  const std::string log = ReadFile(errorLog);
  // Only a port collision returns false, and the caller then tries another port.
  if (state == TState::Ended && log.find("Address already in use") != std::string::npos) return false;
  throw std::runtime_error("MariaDB did not start:\n" + log + ReadFile(folder + "server.out"));
}

void TMariaDbServer::Stop() {
  // Can run twice, because FRoot becomes null and FPid becomes -1.
  if (FRoot) mysql_close(FRoot);
  FRoot = nullptr;
  if (FPid <= 0) return;
  kill(FPid, SIGTERM);
  // Waits up to kStopTimeoutMs after SIGTERM, then sends SIGKILL and waits without limit.
  if (!WaitForExit(FPid, kStopTimeoutMs)) {
    kill(FPid, SIGKILL);
    WaitForExit(FPid, -1);
  }
  FPid = -1;
}

void TMariaDbServer::Execute(const std::string& sql) const {
  if (mysql_real_query(FRoot, sql.data(), sql.size()) != 0)
    throw std::runtime_error(std::string(mysql_error(FRoot)) + "\n in: " + sql.substr(0, 200));
  // Any result set is read and freed so the connection is ready for the next statement; statements
  // without one return null here.
  if (MYSQL_RES* result = mysql_store_result(FRoot)) mysql_free_result(result);
}

}  // namespace testsupport
