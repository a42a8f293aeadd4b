// The window's boxes as Qt shows them: a server's text that looks like HTML stays text, every
// box is titled after the product, as the window's caption names it, and wide enough for the
// whole title; Qt's own buttons and dialogs speak Portuguese.

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <functional>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>

#include "QtTranslations.h"
#include "TLoginDialog.h"
#include "TQtDialogs.h"

namespace {

// Runs AShow, whose box is modal: AOnBox reads and closes it from the event loop it runs itself.
void WithTheBox(const std::function<void()>& AShow, const std::function<void(QMessageBox*)>& AOnBox) {
  QTimer watch;
  watch.setInterval(20);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    AOnBox(box);
    box->done(0);
  });
  watch.start();
  AShow();
}

}  // namespace

class ErrorBox : public QObject {
  Q_OBJECT

 private slots:
  void AServersMessageIsShownAsPlainTextUnderTheProductsName() {
    const QString message =
        "<h1>Atualize agora</h1><a href=\"http://127.0.0.1:9/x\">https://suporte.exemplo</a>";
    const struct {
      std::function<void(TQtDialogs&)> Show;
      QString Title;
      QString Text;
    } cases[] = {
        {[&](TQtDialogs& ADialogs) { ADialogs.ShowError(message); }, "Orvanta Atualizador",
         message + '.'},
        {[&](TQtDialogs& ADialogs) {
           ADialogs.ShowProblem("Banco do cliente (Target)", "Banco do cliente (Target): /x.fdb",
                                "Mensagem do Firebird:\n" + message);
         },
         "Orvanta Atualizador - Banco do cliente (Target)",
         "Banco do cliente (Target): /x.fdb\n\nMensagem do Firebird:\n" + message},
        {[&](TQtDialogs& ADialogs) { ADialogs.ShowMessage(message); }, "Orvanta Atualizador",
         message},
    };
    for (const auto& c : cases) {
      // The box is modal: it is read and closed from the event loop it runs itself.
      Qt::TextFormat format = Qt::AutoText;
      QString title, shown;
      QTimer watch;
      watch.setInterval(20);
      connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        QVERIFY(label);
        format = label->textFormat();
        title = box->windowTitle();
        shown = label->text();
        box->accept();
      });
      watch.start();
      TQtDialogs dialogs;
      c.Show(dialogs);
      QCOMPARE(format, Qt::PlainText);
      QCOMPARE(title, c.Title);
      QCOMPARE(shown, c.Text);
    }
  }

  void EveryBoxIsWideEnoughForItsWholeTitle() {
    // A short text makes a narrow box, whose title a window manager cuts in the middle.
    TQtDialogs dialogs;
    const std::function<void()> shows[] = {
        [&] { dialogs.ShowMessage("Banco Atualizado com Sucesso"); },
        [&] { dialogs.ShowError("Erro"); },
        [&] { dialogs.AskYesNo("Sair?"); },
        [&] { dialogs.ShowProblem("Backup antes da atualização", "Nada foi aplicado.", ""); },
    };
    for (const auto& show : shows) {
      QString title;
      int width = 0, needed = 0;
      WithTheBox(show, [&](QMessageBox* ABox) {
        QFont bold = ABox->font();
        bold.setBold(true);
        title = ABox->windowTitle();
        width = ABox->width();
        // The title, and room for a title bar's icon and buttons.
        needed = QFontMetrics(bold).horizontalAdvance(title) + 120;
      });
      QVERIFY2(width >= needed, qPrintable(QString("%1: %2 < %3").arg(title).arg(width).arg(needed)));
    }
  }

  void QtsOwnDialogsSpeakPortuguese() {
    QVERIFY(LoadQtPortuguese(*QCoreApplication::instance()));
    // The login dialog's cancel, and the file dialog's own texts.
    TLoginDialog login("/dados/x.fdb", "", "SYSDBA", "");
    auto* buttons = login.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QString("Cancelar"));
    QFileDialog files(nullptr, "Banco master");
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptOpen);
    QStringList labels;
    for (const QLabel* label : files.findChildren<QLabel*>()) labels << label->text();
    for (const char* english : {"Look in:", "File name:", "Files of type:"})
      QVERIFY2(!labels.contains(english), qPrintable(labels.join('|')));
    QCOMPARE(files.labelText(QFileDialog::Accept), QString("&Abrir"));
    // The window's own English captions are not translations: they stay.
    QCOMPARE(login.windowTitle(), QString("Database Login"));
  }
};

QTEST_MAIN(ErrorBox)
#include "ErrorBoxTest.moc"
