#include "TerminalRun.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace testsupport {

TRun RunOnTerminal(const std::string& AFolder, const std::vector<std::string>& AArgv) {
  // Everything the child needs is made before fork: other threads of the test may hold the
  // allocator's lock at that moment.
  std::vector<std::string> store = AArgv;
  std::vector<char*> argv;
  for (auto& argument : store) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int terminal = -1;
  pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) throw std::runtime_error("no pseudo-terminal for the test");
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, 0) < 0 || chdir(AFolder.c_str()) != 0) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  std::string received;
  char block[4096];
  for (;;) {
    ssize_t got = read(terminal, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // EIO once the child and its own children have closed the terminal
    received.append(block, static_cast<size_t>(got));
  }
  close(terminal);
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), received, ""};
}

}  // namespace testsupport
