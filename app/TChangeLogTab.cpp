#include "TChangeLogTab.h"

TChangeLogTab::TChangeLogTab(QWidget* AParent) : QWidget(AParent) {}
