#include "TLogPane.h"

#include <QScrollBar>

TLogPane::TLogPane(QWidget* AParent) : QPlainTextEdit(AParent) {
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Only the operator's scrolling decides whether the pane follows: new lines grow the range
  // without moving the bar, and the pane's own moves are marked.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int AValue) {
    if (!FScrolling) FFollow = AValue >= verticalScrollBar()->maximum();
  });
  // The range changes as lines come and as the pane is laid out again (shown, resized, a
  // horizontal bar appearing): a following pane stays at the newest line through all that.
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
    if (FFollow) ScrollToNewest();
  });
}

void TLogPane::AppendLines(const QStringList& ALines) {
  if (ALines.isEmpty()) return;
  // Where the operator left the bar decides, as long as the pane is on the screen: hidden, it
  // is laid out late and nobody scrolls it.
  if (isVisible()) FFollow = verticalScrollBar()->value() >= verticalScrollBar()->maximum();
  // The text control moves the view to its caret at the end; an operator reading an older
  // line keeps the view where it was.
  const int top = verticalScrollBar()->value();
  const int left = horizontalScrollBar()->value();
  FScrolling = true;
  appendPlainText(ALines.join('\n'));
  if (!FFollow) {
    verticalScrollBar()->setValue(top);
    horizontalScrollBar()->setValue(left);
  }
  FScrolling = false;
  if (FFollow) ScrollToNewest();
}

void TLogPane::showEvent(QShowEvent* AEvent) {
  QPlainTextEdit::showEvent(AEvent);
  // Lines that came while another tab was shown were laid out without the pane on the
  // screen: put it back at the newest line and the left edge.
  if (FFollow) ScrollToNewest();
}

void TLogPane::ScrollToNewest() {
  const bool scrolling = FScrolling;
  FScrolling = true;
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
  FScrolling = scrolling;
}
