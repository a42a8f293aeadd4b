#pragma once

#include <QLabel>

// A label that says something about a file, "Log gravado em /home/op/…/log_atualizacao.txt":
// a lead text, then the path, cut in the middle when the label is too narrow for it, so that
// both its start and its file name stay in view. The whole path is its tooltip.
class TElidedPathLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TElidedPathLabel(QWidget* AParent = nullptr);

  void SetPath(const QString& ALead, const QString& APath);
  void Clear();

 protected:
  void resizeEvent(QResizeEvent* AEvent) override;
  void showEvent(QShowEvent* AEvent) override;

 private:
  void Elide();

  QString FLead;
  QString FPath;
};
