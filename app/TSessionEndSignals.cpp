#include "TSessionEndSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <stdexcept>

#include "SignalShutdown.h"

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handlers write the signal's number here; the window's thread reads it. Made once and
// never closed: a handler may run on any thread at any time, the process's end included.
int gSignalPipe[2] = {-1, -1};

// Only what a signal handler may do: one write, errno left as it was. A full pipe drops the
// byte: enough of the same request is already waiting.
void OnSignal(int ASignal) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(ASignal);
  [[maybe_unused]] const ssize_t written = write(gSignalPipe[1], &number, 1);
  errno = saved;
}

void InstallHandlers() {
  if (pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::runtime_error("Cannot create the signal pipe");
  for (int signal : kSignals) {
    struct sigaction old {};
    sigaction(signal, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
  }
  fb::LeaveSignalsToTheProgram();
}

}  // namespace

TSessionEndSignals::TSessionEndSignals(QObject* AParent) : QObject(AParent) {
  static std::once_flag installed;
  std::call_once(installed, InstallHandlers);
  FNotifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, this);
  connect(FNotifier, &QSocketNotifier::activated, this, &TSessionEndSignals::ReadSignals);
}

TSessionEndSignals::~TSessionEndSignals() = default;

void TSessionEndSignals::ReadSignals() {
  unsigned char numbers[64];
  ssize_t count = 0;
  while ((count = read(gSignalPipe[0], numbers, sizeof numbers)) > 0)
    for (ssize_t i = 0; i < count; ++i) emit Received(numbers[i]);
}
