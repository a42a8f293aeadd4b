// The database tab's files: choosing the target database, saving the log pane and opening the
// failure log.

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <stdexcept>

#include "DatabaseName.h"
#include "TDatabaseTab.h"
#include "TDialogs.h"
#include "TLogPane.h"
#include "platform/Platform.h"
#include "text/TStrings.h"

void TDatabaseTab::bBrowseTargetClick() {
  // The dialog opens where the typed file is; a server's name (host:path) says nothing of
  // this machine's folders.
  const QString typed = fnDatabaseTarget->text().trimmed();
  QString start = QDir::homePath();
  if (!typed.isEmpty() && !fb::IsServerDatabaseName(typed.toStdString())) start = typed;
  const QString chosen =
      FDialogs.AskOpenFileName("Banco do cliente (Target)", start,
                               "Bancos Firebird (*.fdb *.gdb *.FDB *.GDB);;Todos os arquivos (*)");
  if (chosen.isEmpty()) return;
  fnDatabaseTarget->setText(QDir::toNativeSeparators(chosen));
  fnDatabaseTarget->setFocus();
}

void TDatabaseTab::bSaveLogClick() {
  const QString start = QDir::home().filePath("log_atualizacao.txt");
  const QString fileName =
      FDialogs.AskSaveFileName("Salvar log", start, "Textos (*.txt *.log);;Todos os arquivos (*)");
  if (fileName.isEmpty()) return;
  // The lines end with CR LF, as in the other files the program writes.
  TStringList lines;
  QString text = MemoExtr->toPlainText();
  if (text.endsWith('\n')) text.chop(1);
  if (!text.isEmpty())
    for (const QString& line : text.split('\n')) lines.Add(line.toStdString());
  try {
    // Written aside and renamed at the end: a failed write leaves an older file as it was.
    platform::ReplaceFile(fileName.toStdString(), lines.Text());
  } catch (const std::runtime_error& error) {
    FDialogs.ShowProblem("Salvar log", "Não foi possível gravar o log em " + fileName + ".",
                         "Motivo:\n" + QString::fromStdString(error.what()));
  }
}

void TDatabaseTab::bOpenFailureLogClick() {
  const QString fileName = FailureLogFileName();
  if (!FDialogs.OpenFile(fileName))
    FDialogs.ShowProblem("Log de falhas",
                         "Nenhum programa abriu o log de falhas. Ele está em:\n" + fileName, "");
}
