/*
 * Runs a private Firebird server from a temporary root that mirrors the system installation. Most
 * entries are symlinks, the character set modules are real copies, the security database is a
 * copy, and the configuration files are rewritten to use a free loopback port and that private
 * security database. The SYSDBA password is set in that copy with isql-fb before fbguard starts
 * the server as a daemon, and the start then waits for the port to open. A failed start records
 * its reason in FProblem and leaves FServerPid at 0; Stop ends the guardian before the server.
 */
#include "FirebirdServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "LoopbackSockets.h"
#include "platform/Platform.h"

namespace testsupport {

namespace {

const char* const kInstallRoot = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
const char* const kSecurityDatabase = "/var/lib/firebird/3.0/system/security3.fdb";
const char* const kGuardian = "/usr/sbin/fbguard";

// Returns 0 when the file is missing or holds no number.
int ReadPid(const std::string& file) {
  int pid = 0;
  std::ifstream(file) >> pid;
  return pid;
}

// The fourth field of /proc/<pid>/stat is the parent's pid; the result is 0 when it cannot be
// read.
int ParentOf(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string ignore;
  int parent = 0;
  stat >> ignore >> ignore >> ignore >> parent;
  return parent;
}

// False for a missing process and for a zombie (state Z), whose stat entry still exists.
bool Alive(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string ignore, state;
  return static_cast<bool>(stat >> ignore >> ignore >> state) && state != "Z";
}

  
// True when something accepts connections on 127.0.0.1:port.
bool LoopbackPortOpen(int APort) {
  int fd = ConnectLoopback(static_cast<unsigned>(APort));
  if (fd >= 0) close(fd);
  return fd >= 0;
}

}  // namespace

// A failed start does not throw: Running() and Problem() report it.
TFirebirdServer::TFirebirdServer(const std::string& APassword) : FPassword(APassword) {
  Start(APassword);
}

TFirebirdServer::~TFirebirdServer() { Stop(); }

std::string TFirebirdServer::DatabaseName(const std::string& APath) const {
  return "127.0.0.1/" + std::to_string(FPort) + ":" + APath;
}

void TFirebirdServer::Open(fb::TFbConnection& AConnection, const std::string& APath,
                           bool AUtf8) const {
  AConnection.SetDatabaseName(DatabaseName(APath));
  // Replaces any parameters the connection held before.
  AConnection.Params() = {"user_name=SYSDBA", "password=" + FPassword};
  if (AUtf8) AConnection.Params().push_back("lc_ctype=UTF8");
  AConnection.Open();
}

void TFirebirdServer::Start(const std::string& APassword) {
  namespace fs = std::filesystem;
  if (!platform::FileExists(kGuardian) || !fs::exists(kInstallRoot)) {
    FProblem = "the Firebird server is not installed";
    return;
  }
  const std::string root = FRoot.Path();
  // The installation, seen through a root of our own whose configuration differs.
  for (const auto& entry : fs::directory_iterator(kInstallRoot)) {
    std::string name = entry.path().filename().string();
    // These two files are written below with this server's own settings.
    if (name == "firebird.conf" || name == "databases.conf") continue;
    // The character sets' module is found only in a real folder of the root.
    if (name == "intl") {
      fs::create_directory(root + name);
      for (const auto& file : fs::directory_iterator(entry.path()))
        fs::copy_file(fs::canonical(file.path()), root + name + "/" + file.path().filename().string());
      continue;
    }
    fs::create_symlink(entry.path(), root + name);
  }
  fs::create_directory(root + "lock");
  // The password is changed in this copy, never in the system's security database.
  fs::copy_file(kSecurityDatabase, root + "security3.fdb");
  // The port is only free at this moment; if something else takes it, the wait below fails and
  // FProblem says so.
  FPort = static_cast<int>(FreeLoopbackPort());
  {
    std::ofstream conf(root + "firebird.conf");
    conf << std::ifstream(std::string(kInstallRoot) + "/firebird.conf").rdbuf();
    conf << "\nRemoteServicePort = " << FPort << "\nRemoteBindAddress = 127.0.0.1\n"
         << "SecurityDatabase = " << root << "security3.fdb\n";
    std::ofstream(root + "databases.conf") << "security.db = " << root
                                           << "security3.fdb\n{\n  RemoteAccess = false\n}\n";
  }
  // FIREBIRD points both isql-fb and the guardian at the private root, and FIREBIRD_LOCK points
  // them at its lock folder.
  const std::vector<std::pair<std::string, std::string>> environment = {
      {"FIREBIRD", root}, {"FIREBIRD_LOCK", root + "lock"}};
  std::ofstream(root + "password.sql") << "create or alter user SYSDBA password '" << APassword
                                        << "' using plugin Srp;\ncommit;\n";
  // The security database is opened as a local file here, before any server of ours runs.
  auto set = platform::RunProcess(
      "isql-fb", {"-q", "-user", "SYSDBA", "-i", root + "password.sql", root + "security3.fdb"},
      environment);
  if (!set.Started || set.ExitCode != 0) {
    FProblem = "cannot set the password in the private security database";
    return;
  }
  std::string pidFile = root + "server.pid";
  auto started = platform::RunProcess(kGuardian, {"-daemon", "-forever", "-pidfile", pidFile},
                                      environment);
  if (!started.Started) {
    FProblem = "fbguard did not start: " + started.StartError;
    return;
  }
  // At most 200 tries 50 ms apart, about 10 seconds.
  for (int i = 0; i < 200 && !LoopbackPortOpen(FPort); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The pid file names the server, not the guardian; Stop finds the guardian as the server's
  // parent.
  FServerPid = ReadPid(pidFile);
  if (FServerPid <= 0 || !LoopbackPortOpen(FPort)) {
    FProblem = "the server did not listen on port " + std::to_string(FPort);
    // Stop does nothing when no pid could be read, so FServerPid is cleared here to make Running()
    // false either way.
    Stop();
    FServerPid = 0;
  }
}

void TFirebirdServer::Stop() {
  if (FServerPid <= 0) return;
  // The guardian first, or it would start the server again.
  int guardian = ParentOf(FServerPid);
  // A parent of 1, or 0 from an unreadable stat, is not signalled.
  if (guardian > 1) kill(guardian, SIGTERM);
  kill(FServerPid, SIGTERM);
  // Up to 100 waits of 50 ms, about 5 seconds, before SIGKILL.
  for (int i = 0; i < 100 && Alive(FServerPid); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (Alive(FServerPid)) kill(FServerPid, SIGKILL);
  if (guardian > 1 && Alive(guardian)) kill(guardian, SIGKILL);
  FServerPid = 0;
}

}  // namespace testsupport
