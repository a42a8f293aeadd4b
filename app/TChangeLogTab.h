#pragma once

#include <QWidget>

// The tab "Alterações do Sistema": the product's change log.
class TChangeLogTab : public QWidget {
  Q_OBJECT

 public:
  explicit TChangeLogTab(QWidget* AParent = nullptr);
};
