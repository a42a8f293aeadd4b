#pragma once

#include <QObject>

class QSocketNotifier;

// The signals with which the system asks the window to end: SIGTERM (a logout, a shutdown, a
// plain kill), SIGINT (Ctrl-C in the terminal it was started from) and SIGHUP (that terminal
// gone). From the first object on they are the process's: each one is handed over as
// Received on the window's thread while an object lives, and the process goes on, so that the
// window ends as it decides. Firebird's client library takes SIGINT and SIGTERM too once it
// has run (it would shut every connection down and leave the window without its databases);
// it is told to leave them to these handlers, which it still calls. A signal the process was
// started with ignored (a background job's SIGINT) stays ignored.
//
// Create one at a time, on the window's thread, before any database is opened.
class TSessionEndSignals : public QObject {
  Q_OBJECT

 public:
  explicit TSessionEndSignals(QObject* AParent = nullptr);
  // The handlers stay: a signal after the object has gone changes nothing.
  ~TSessionEndSignals() override;

 signals:
  // One of the signals arrived; ASignal is its number.
  void Received(int ASignal);

 private:
  void ReadSignals();

  QSocketNotifier* FNotifier;
};
