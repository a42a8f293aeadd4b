#pragma once

#include <QPlainTextEdit>

// The log pane: lime on black, read-only, one line per log line. It follows the newest line
// and keeps to its left edge, unless the operator scrolled up to read an older one; the
// operator can select its text with the keyboard too (Ctrl+A, Ctrl+C).
class TLogPane : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TLogPane(QWidget* AParent = nullptr);

  void AppendLine(const QString& ALine) { AppendLines({ALine}); }
  // Lines in one append: what thousands of single appends would cost the window is paid once.
  void AppendLines(const QStringList& ALines);

 protected:
  void showEvent(QShowEvent* AEvent) override;

 private:
  void ScrollToNewest();

  bool FFollow = true;
  bool FScrolling = false;  // the pane's own scrolling, which says nothing of the operator's wish
};
