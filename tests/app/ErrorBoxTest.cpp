// The window's boxes as Qt shows them: a server's text that looks like HTML stays text, and
// every box is titled after the product, as the window's caption names it.

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "TQtDialogs.h"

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
};

QTEST_MAIN(ErrorBox)
#include "ErrorBoxTest.moc"
