#include "TDownloadTab.h"

TDownloadTab::TDownloadTab(QWidget* AParent) : QWidget(AParent) {}
