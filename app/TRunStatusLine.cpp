/*
 * Keeps the shown stage in FStage and rebuilds the label from it and the elapsed time on each
 * change, and on each one-second tick from Start until Finish or ShowHint.
 */
#include "TRunStatusLine.h"

#include "service/RunStatus.h"

TRunStatusLine::TRunStatusLine(QWidget* AParent) : QLabel(AParent) {
  FTicks.setInterval(1000);
  connect(&FTicks, &QTimer::timeout, this, &TRunStatusLine::Refresh);
}

void TRunStatusLine::Start(const QString& AStage) {
  FElapsed.start();
  FTicks.start();
  FStage = AStage;
  Refresh();
}

void TRunStatusLine::ShowStage(TUpdatePhase APhase, const QString& ADetail, int AValue,
                               int AMaxValue) {
  FStage = QString::fromStdString(StageText(APhase, ADetail.toStdString(), AValue, AMaxValue));
  Refresh();
}

void TRunStatusLine::Finish(const QString& AOutcome) {
  FStage = AOutcome;
  Refresh();
  // Stopped after the last Refresh, so the line keeps the run's total time.
  FTicks.stop();
}

void TRunStatusLine::Refresh() {
  // Whole seconds only: 2500 ms shows as 2.
  setText(QString::fromStdString(StatusLine(FStage.toStdString(), FElapsed.elapsed() / 1000)));
}

void TRunStatusLine::ShowHint(const QString& AHint) {
  FTicks.stop();
  FStage = AHint;
  setText(AHint);
}
