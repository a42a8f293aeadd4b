#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include "UpdaterEvents.h"

// The status line under the progress bar: where a run stands (its phase and the phase's own
// count) and the time since it started, renewed every second while it runs; after the run,
// how it ended and how long it took. Before any run, a hint.
class TRunStatusLine : public QLabel {
  Q_OBJECT

 public:
  explicit TRunStatusLine(QWidget* AParent = nullptr);

  void Start(const QString& AStage);
  void ShowStage(TUpdatePhase APhase, const QString& ADetail, int AValue, int AMaxValue);
  void Finish(const QString& AOutcome);
  // A line without a time, while no run is under way (what the operator still has to set).
  void ShowHint(const QString& AHint);
  // The stage shown, without the time.
  const QString& Stage() const { return FStage; }

 private:
  void Refresh();

  QElapsedTimer FElapsed;
  QTimer FTicks;
  QString FStage;
};
