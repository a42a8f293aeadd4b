// QarnAtualizador: the window through which an operator updates a customer's database.

#include <QApplication>
#include <memory>

#include "TFPrincipal.h"
#include "TQtDialogs.h"
#include "service/TDataMdIbx.h"
#include "settings/TSettings.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  TQtDialogs dialogs;
  // The connections outlive the window: the window waits for a running command when it goes,
  // and only then are the connections closed.
  auto DataMdIbx = std::make_unique<TDataMdIbx>();
  auto FPrincipal =
      std::make_unique<TFPrincipal>(*DataMdIbx, dialogs, TShellPaths{GetIniFileName(), ""});
  dialogs.SetParent(FPrincipal.get());
  FPrincipal->show();
  int status = application.exec();
  dialogs.SetParent(nullptr);
  FPrincipal.reset();
  DataMdIbx.reset();
  return status;
}
