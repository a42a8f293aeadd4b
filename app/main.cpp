// QarnAtualizador: the window through which an operator updates a customer's database.

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "QtTranslations.h"
#include "TChangeLogReadTask.h"
#include "TFPrincipal.h"
#include "TQtDialogs.h"
#include "TSessionEndSignals.h"
#include "service/TDataMdIbx.h"
#include "settings/ProgramFolders.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  LoadQtPortuguese(application);
  // Before any database is opened: Firebird's library takes some of these signals from then on.
  TSessionEndSignals sessionEnd;
  TQtDialogs dialogs;
  const TProgramFolders folders = TProgramFolders::Current();
  // The connections outlive the window: the window waits for a running command when it goes,
  // and only then are the connections closed.
  auto DataMdIbx = std::make_unique<TDataMdIbx>();
  auto FPrincipal = std::make_unique<TFPrincipal>(
      *DataMdIbx, dialogs, TShellPaths{folders.SettingsFile, folders.DataFolder});
  dialogs.SetParent(FPrincipal.get());
  QObject::connect(&sessionEnd, &TSessionEndSignals::Received, FPrincipal.get(),
                   &TFPrincipal::EndSession);
  FPrincipal->show();
  int status = application.exec();
  dialogs.SetParent(nullptr);
  FPrincipal.reset();
  DataMdIbx.reset();
  // A change-log read still waiting for its server is not waited for: the settings are saved
  // and the connections closed, so the process ends now, without running the libraries'
  // clean-up under that read's feet.
  if (TChangeLogReadTask::Running() > 0) {
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}
