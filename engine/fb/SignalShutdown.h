#pragma once

namespace fb {

// From its first call on, Firebird's client library takes SIGINT and SIGTERM in this process:
// its handler replaces any the program installed before (which it still calls), and on either
// signal it shuts every connection down, leaving the process running without its databases
// and telling no one. After this call it refuses that shutdown, and what a signal does is the
// program's own handlers' business. Registers once, however often it is called; raises
// EFirebirdError when the library refuses.
void LeaveSignalsToTheProgram();

}  // namespace fb
