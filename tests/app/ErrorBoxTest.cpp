// The window's error box against a server's text that looks like HTML.

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <optional>

#include "ChangeLogServer.h"
#include "TChangeLogTab.h"
#include "TQtDialogs.h"
#include "WindowTestSupport.h"

using testsupport::TChangeLogServer;
using testsupport::TMariaDbServer;
using namespace windowtest;

class ErrorBox : public QObject {
  Q_OBJECT

 private slots:
  void AServersMessageIsShownAsPlainText() {
    if (std::string missing = TMariaDbServer::MissingPrograms(); !missing.empty())
      QSKIP(missing.c_str());
    TChangeLogServer server;
    const QString message =
        "<h1>Atualize agora</h1><a href=\"http://127.0.0.1:9/x\">https://suporte.exemplo</a>";
    server.MakeReadFailWith(message.toStdString());
    TQtEnvironment environment;
    UseChangeLogServer(environment, server.Settings());

    // The box is modal: it is read and closed from the event loop it runs itself.
    std::optional<Qt::TextFormat> format;
    QString shown;
    QTimer watch;
    watch.setInterval(20);
    connect(&watch, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      auto* label = box->findChild<QLabel*>("qt_msgbox_label");
      QVERIFY(label);
      format = label->textFormat();
      shown = label->text();
      box->accept();
    });
    watch.start();

    TQtDialogs dialogs;
    TChangeLogTab tab(dialogs);
    QSignalSpy read(&tab, &TChangeLogTab::ReadFinished);
    tab.ReadChangeLog();
    QVERIFY(read.wait(30000));
    QVERIFY(format.has_value());
    QCOMPARE(*format, Qt::PlainText);
    QCOMPARE(shown, message + '.');
  }
};

QTEST_MAIN(ErrorBox)
#include "ErrorBoxTest.moc"
