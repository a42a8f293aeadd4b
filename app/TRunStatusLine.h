#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include "UpdaterEvents.h"

// The status line under the progress bar: where a run stands (its phase and the phase's own
// count) and the time since it started, renewed every second while it runs; after the run,
// how it ended and how long it took.
class TRunStatusLine : public QLabel {
  Q_OBJECT

 public:
  explicit TRunStatusLine(QWidget* AParent = nullptr);

  void Start(const QString& AStage);
  void ShowStage(TUpdatePhase APhase, const QString& ADetail, int AValue, int AMaxValue);
  void Finish(const QString& AOutcome);
  // The stage shown, without the time.
  const QString& Stage() const { return FStage; }

 private:
  void Refresh();

  QElapsedTimer FElapsed;
  QTimer FTicks;
  QString FStage;
};
