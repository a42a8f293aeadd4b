#include "SignalShutdown.h"

#include <ibase.h>

#include <mutex>

#include "EFirebirdError.h"

namespace fb {

namespace {

// Asked by the library before it shuts down: a non-zero answer refuses the shutdown. Only
// the one a signal starts is refused; the process's own exit still closes the connections.
int RefuseShutdownOnSignal(const int AReason, const int, void*) {
  return AReason == fb_shutrsn_signal ? 1 : 0;
}

}  // namespace

void LeaveSignalsToTheProgram() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    ISC_STATUS_ARRAY status{};
    if (fb_shutdown_callback(status, RefuseShutdownOnSignal, fb_shut_confirmation, nullptr) != 0)
      throw EFirebirdError("fb_shutdown_callback refused the program's shutdown handler", status[1]);
  });
}

}  // namespace fb
