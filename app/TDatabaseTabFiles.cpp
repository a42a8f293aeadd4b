// The database tab's files: choosing the target database, saving the log pane and opening the
// failure log.

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include "DatabaseName.h"
#include "TDatabaseTab.h"
#include "TDialogs.h"
#include "TLogPane.h"
#include "TextFile.h"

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
  const QString problem = SaveTextFile(fileName, MemoExtr->toPlainText());
  if (!problem.isEmpty())
    FDialogs.ShowProblem("Salvar log", "Não foi possível gravar o log em " + fileName + ".",
                         "Motivo:\n" + problem);
}

void TDatabaseTab::bOpenFailureLogClick() {
  const QString fileName = FailureLogFileName();
  if (!FDialogs.OpenFile(fileName))
    FDialogs.ShowProblem("Log de falhas",
                         "Nenhum programa abriu o log de falhas. Ele está em:\n" + fileName, "");
}
