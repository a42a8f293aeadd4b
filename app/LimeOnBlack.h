#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

// The colours of the panes and the download grid: lime text on black.
inline void ShowLimeOnBlack(QWidget* AWidget) {
  QPalette colours = AWidget->palette();
  colours.setColor(QPalette::Base, Qt::black);
  colours.setColor(QPalette::Text, QColor(0x00, 0xFF, 0x00));
  AWidget->setPalette(colours);
}
