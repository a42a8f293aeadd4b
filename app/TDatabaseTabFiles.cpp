// The database tab's files: choosing the master and target databases, saving the log pane and
// opening the failure log.

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <ctime>
#include <stdexcept>

#include "DatabaseName.h"
#include "TDatabaseTab.h"
#include "TDialogs.h"
#include "TElidedPathLabel.h"
#include "TLogPane.h"
#include "platform/Platform.h"
#include "settings/TSettings.h"
#include "text/TStrings.h"

namespace {

// Asks for a database file, starting where the field's file is; a server's name (host:path)
// says nothing of this machine's folders. Empty when the operator cancels.
QString ChooseDatabaseFile(TDialogs& ADialogs, const QString& ACaption, const QLineEdit* AField) {
  const QString typed = AField->text().trimmed();
  QString start = QDir::homePath();
  if (!typed.isEmpty() && !fb::IsServerDatabaseName(typed.toStdString())) start = typed;
  const QString chosen =
      ADialogs.AskOpenFileName(ACaption, start,
                               "Bancos Firebird (*.fdb *.gdb *.FDB *.GDB);;Todos os arquivos (*)");
  return chosen.isEmpty() ? chosen : QDir::toNativeSeparators(chosen);
}

}  // namespace

void TDatabaseTab::bBrowseTargetClick() {
  const QString chosen = ChooseDatabaseFile(FDialogs, "Banco do cliente (Target)", fnDatabaseTarget);
  if (chosen.isEmpty()) return;
  fnDatabaseTarget->setText(chosen);
  fnDatabaseTarget->setFocus();
}

void TDatabaseTab::bBrowseMasterClick() {
  const QString chosen = ChooseDatabaseFile(FDialogs, "Banco master", fnDatabaseMaster);
  if (chosen.isEmpty()) return;
  fnDatabaseMaster->setText(chosen);
  // The master is chosen once and serves every later run: it is kept at once, not only when
  // the window closes.
  try {
    TSettings::SaveMasterDB(FPaths.IniFileName, chosen.toStdString());
  } catch (const std::exception& error) {
    // The field holds the choice all the same; the window's close tries to save it again.
    FDialogs.ShowError(QString::fromStdString(error.what()));
  }
  fnDatabaseTarget->setFocus();
}

void TDatabaseTab::bSaveLogClick() {
  const QString start = QDir::home().filePath("log_atualizacao.txt");
  const QString fileName =
      FDialogs.AskSaveFileName("Salvar log", start, "Textos (*.txt *.log);;Todos os arquivos (*)");
  if (fileName.isEmpty()) return;
  // The databases the log is about head it: those of the last run, else those of the fields.
  const bool hasRun = FHasRun;
  const std::string master = hasRun ? FRequest.MasterDB : fnDatabaseMaster->text().toStdString();
  const std::string target = hasRun ? FRequest.TargetDB : fnDatabaseTarget->text().toStdString();
  TStringList lines;
  lines.Add("Log do " + std::string(kProductName) + ", gravado em " +
            platform::FormatIsoDateTime(std::time(nullptr)));
  lines.Add("Banco master: " + master);
  lines.Add("Banco do cliente (Target): " + target);
  lines.Add("");
  // The lines end with CR LF, as in the other files the program writes.
  QString text = MemoExtr->toPlainText();
  if (text.endsWith('\n')) text.chop(1);
  if (!text.isEmpty())
    for (const QString& line : text.split('\n')) lines.Add(line.toStdString());
  try {
    // Written aside and renamed at the end: a failed write leaves an older file as it was.
    platform::ReplaceFile(fileName.toStdString(), lines.Text());
  } catch (const std::runtime_error& error) {
    lSavedLog->Clear();
    FDialogs.ShowProblem("Salvar log", "Não foi possível gravar o log em " + fileName + ".",
                         "Motivo:\n" + QString::fromStdString(error.what()));
    return;
  }
  lSavedLog->SetPath("Log gravado em ", fileName);
}

void TDatabaseTab::bOpenFailureLogClick() {
  const QString fileName = FailureLogFileName();
  if (!FDialogs.OpenFile(fileName))
    FDialogs.ShowProblem("Log de falhas",
                         "Nenhum programa abriu o log de falhas. Ele está em:\n" + fileName, "");
}
