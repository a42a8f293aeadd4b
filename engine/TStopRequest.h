#pragma once

#include <atomic>

// A request to stop a running update, made from any thread (a Cancel button, Ctrl-C) and
// honoured by the engine at the next statement boundary: never inside a statement, so that
// what ran is committed and a later run picks up what is left.
class TStopRequest {
 public:
  void Request() { FRequested.store(true); }
  bool Requested() const { return FRequested.load(); }

 private:
  std::atomic<bool> FRequested{false};
};
