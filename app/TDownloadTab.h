#pragma once

#include <QWidget>

// The tab "Download de Arquivos": the download list and its commands.
class TDownloadTab : public QWidget {
  Q_OBJECT

 public:
  explicit TDownloadTab(QWidget* AParent = nullptr);
};
