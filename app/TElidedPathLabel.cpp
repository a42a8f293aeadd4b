#include "TElidedPathLabel.h"

TElidedPathLabel::TElidedPathLabel(QWidget* AParent) : QLabel(AParent) {
  setTextFormat(Qt::PlainText);
  // The label takes the width it is given, never more: the path is cut to fit it.
  setMinimumWidth(0);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TElidedPathLabel::SetPath(const QString& ALead, const QString& APath) {
  FLead = ALead;
  FPath = APath;
  setToolTip(APath);
  Elide();
}

void TElidedPathLabel::Clear() {
  FLead.clear();
  FPath.clear();
  setToolTip(QString());
  clear();
}

void TElidedPathLabel::resizeEvent(QResizeEvent* AEvent) {
  QLabel::resizeEvent(AEvent);
  Elide();
}

void TElidedPathLabel::showEvent(QShowEvent* AEvent) {
  QLabel::showEvent(AEvent);
  Elide();
}

void TElidedPathLabel::Elide() {
  if (FLead.isEmpty() && FPath.isEmpty()) return;
  // Off the screen the label has no width of its own yet: the whole text waits for one.
  if (!isVisible()) {
    setText(FLead + FPath);
    return;
  }
  const int room = contentsRect().width() - fontMetrics().horizontalAdvance(FLead);
  setText(FLead + fontMetrics().elidedText(FPath, Qt::ElideMiddle, std::max(room, 0)));
}
