#include "WindowTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSignalSpy>
#include <QTest>
#include <fstream>
#include <stdexcept>

namespace windowtest {

TUpdateWindow::TUpdateWindow(TDataMdIbx& AConnections, TRecordingDialogs& ADialogs,
                             const std::string& AFolder, const std::string& AMaster,
                             const std::string& ATarget, const std::string& ASyncTables) {
  const std::string ini = AFolder + "QarnAtualizador.Ini";
  // The temporary stream closes at the end of this statement, so the settings file is complete
  // before the window below reads it; its lines end in CRLF.
  std::ofstream(ini) << "[Databases]\r\nMasterDB=" << AMaster << "\r\nTargetDB=" << ATarget
                     << "\r\n[DataSync]\r\nTables=" << ASyncTables << "\r\n";
  Window = std::make_unique<TFPrincipal>(AConnections, ADialogs, TShellPaths{ini, AFolder});
  Tab = Control<TDatabaseTab>(Window.get(), "TabSheet2");
  Runner = Window->findChild<TUpdateRunner*>();
  Button = Control<QPushButton>(Window.get(), "BitBtn2");
  Preview = Control<QPushButton>(Window.get(), "bPreviewScript");
  Cancel = Control<QPushButton>(Window.get(), "bCancel");
  Log = Control<QPlainTextEdit>(Window.get(), "MemoExtr");
  Result = Control<QPlainTextEdit>(Window.get(), "MemoResult");
  Target = Control<QLineEdit>(Window.get(), "fnDatabaseTarget");
  ADialogs.ResultPane = Result;
}

bool TUpdateWindow::ClickAndWait(QPushButton* AButton) {
  // The spy is attached before the click, so the finish signal is watched from the moment the
  // command starts; wait returns false if the signal does not come within the timeout.
  QSignalSpy finished(Tab, &TDatabaseTab::UpdateFinished);
  QTest::mouseClick(AButton ? AButton : Button, Qt::LeftButton);
  return finished.wait(kRunTimeoutMs);
}

TIsqlGate::TIsqlGate(const std::string& AFolder)
    : FPipe(AFolder + "isql-gate"), FStandIn(AFolder + "isql-fb") {
  if (mkfifo(FPipe.c_str(), 0600) != 0) throw std::runtime_error("cannot make " + FPipe);
  // Read and write: opening does not wait for the stand-in, and what is written stays in
  // the pipe until the stand-in reads it.
  FDescriptor = open(FPipe.c_str(), O_RDWR);
  if (FDescriptor < 0) throw std::runtime_error("cannot open " + FPipe);
  std::ofstream(FStandIn) << "#!/bin/sh\nread go < '" << FPipe << "'\nexec isql-fb \"$@\"\n";
  chmod(FStandIn.c_str(), 0700);
}

TIsqlGate::~TIsqlGate() {
  Release();
  close(FDescriptor);
  unlink(FStandIn.c_str());
  unlink(FPipe.c_str());
}

void TIsqlGate::Release() {
  if (FReleased) return;
  FReleased = true;
  if (write(FDescriptor, "go\n", 3) != 3) qWarning("the isql gate could not be released");
}

namespace {

std::string XmlAttribute(const std::string& AText) {
  std::string escaped;
  // Only the four characters that have meaning inside a double-quoted attribute are replaced; for
  // example a&"b becomes a&amp;&quot;b, and every other byte, including UTF-8, passes through
  // unchanged.
  for (char c : AText) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

}  // namespace

void WriteDownloadList(const std::string& AFileName, const std::vector<TListRow>& ARows) {
  std::ofstream file(AFileName, std::ios::binary);
  file << "<?xml version=\"1.0\" standalone=\"yes\"?>\n<DATAPACKET Version=\"2.0\"><METADATA>"
          "<FIELDS><FIELD attrname=\"NomeArquivo\" fieldtype=\"string\" WIDTH=\"300\"/>"
          "<FIELD attrname=\"URL\" fieldtype=\"string\" WIDTH=\"800\"/>"
          "<FIELD attrname=\"Pasta\" fieldtype=\"string\" WIDTH=\"500\"/></FIELDS><PARAMS/>"
          "</METADATA><ROWDATA>";
  for (const TListRow& row : ARows)
    file << "<ROW NomeArquivo=\"" << XmlAttribute(row.NomeArquivo) << "\" URL=\""
         << XmlAttribute(row.URL) << "\" Pasta=\"" << XmlAttribute(row.Pasta) << "\"/>";
  file << "</ROWDATA></DATAPACKET>\n";
  // The stream state covers the opening and every write above, so a file that could not be created
  // or written throws here; an empty row list still writes the header and an empty ROWDATA.
  if (!file) throw std::runtime_error("cannot write " + AFileName);
}

}  // namespace windowtest
