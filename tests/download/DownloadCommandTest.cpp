/*
 * Tests TDownloadCommand running a list of rows through a TDownloader against a local test HTTP
 * server. The fixture builds the command on its own Download, so the status, hooks and list folder
 * set on Download apply to every Command.Run. Callbacks record each row index as it starts, each
 * row's outcome and each log line. The tests cover order and failure counting, connection reuse,
 * which missing folders may be made, a rename failure that ends the whole command, and an
 * interrupt from the progress hook.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EDownloadError.h"
#include "Fixtures.h"
#include "TDownloadCommand.h"
#include "TempDatabase.h"
#include "TestHttpServer.h"

using namespace testsupport;

namespace {

class DownloadCommand : public ::testing::Test {
 protected:
  // Command is built on Download, which is declared before it and so is constructed first and
  // destroyed after it.
  DownloadCommand() : Command(Download) {
    // Two files of distinct sizes and seeds, checked byte for byte after each run.
    Server.AddFile("a.bin", TestBytes(70000, 1));
    Server.AddFile("b.bin", TestBytes(50000, 2));
    Command.SetOnRow([this](size_t row) { RowsSeen.push_back(row); });
    Command.SetOnRowDone([this](size_t row, const TDownloadOutcome& outcome) {
      Outcomes.emplace_back(row, outcome);
    });
    Command.SetOnLog([this](const std::string& line) { Log.push_back(line); });
    // The list is read from the test's folder: only folders inside it are made.
    Download.SetListFolder(Folder.Path());
  }
  // A row for the file at APath on the test server, saved in the test folder, with an empty fourth
  // field.
  TDownloadRow Row(const std::string& AName, const std::string& APath) {
    return {AName, Server.Url(APath), Folder.Path(), ""};
  }

  TTempFolder Folder;
  TTestHttpServer Server;
  TDownloader Download;
  TDownloadCommand Command;
  // Indices of the rows in the order Run started them.
  std::vector<size_t> RowsSeen;
  std::vector<std::pair<size_t, TDownloadOutcome>> Outcomes;
  std::vector<std::string> Log;
};

TEST_F(DownloadCommand, EveryRowInOrderOverOneConnectionAndTheFailuresCounted) {
  TDownloadSummary summary =
      Command.Run({Row("a.bin", "/files/a.bin"), Row("gone.bin", "/files/gone.bin"), Row("b.bin", "/files/b.bin")});
  EXPECT_EQ(RowsSeen, (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(summary.RowCount, 3);
  EXPECT_EQ(summary.FailedCount, 1);
  // The closing line names the file that did not arrive; each row has its line and outcome.
  EXPECT_EQ(summary.Message, "Download concluído com falhas: 1 arquivo(s) não baixado(s): gone.bin.");
  EXPECT_EQ(Log, (std::vector<std::string>{
                     "Arquivo baixado: " + Folder.Path() + "a.bin",
                     "Arquivo não baixado: " + Folder.Path() + "gone.bin (O servidor respondeu HTTP 404)",
                     "Arquivo baixado: " + Folder.Path() + "b.bin"}));
  ASSERT_EQ(Outcomes.size(), 3u);
  EXPECT_EQ(Outcomes[1].first, 1u);
  EXPECT_EQ(Outcomes[1].second.Result, TDownloadResult::Failed);
  EXPECT_EQ(Outcomes[2].second.Result, TDownloadResult::Completed);
  EXPECT_EQ(ReadFile(Folder.Path() + "a.bin"), TestBytes(70000, 1));
  EXPECT_EQ(ReadFile(Folder.Path() + "b.bin"), TestBytes(50000, 2));
  auto requests = Server.Requests();
  // One request per row, the failed one included.
  ASSERT_EQ(requests.size(), 3u);

  // A Stop chosen while no transfer runs only sets the status: the next transfer starts afresh.
  Download.SetDownloadStatus(stStop);
  RowsSeen.clear();
  // The third row saves b.bin's content as a.bin, so a.bin ends up with the 50000 bytes of seed 2.
  summary = Command.Run({Row("a.bin", "/files/a.bin"), Row("b.bin", "/files/b.bin"), Row("a.bin", "/files/b.bin")});
  EXPECT_EQ(summary.Message, kDownloadSuccessMessage);
  EXPECT_EQ(ReadFile(Folder.Path() + "a.bin"), TestBytes(50000, 2));  // the second row replaced the first
  // One request per file, and the rows on one server share one connection.
  requests = Server.Requests();
  ASSERT_EQ(requests.size(), 6u);
  // Requests 3 to 5 belong to the second run; one client port for all of them means one
  // connection.
  EXPECT_EQ(requests[3].RemotePort, requests[4].RemotePort);
  EXPECT_EQ(requests[4].RemotePort, requests[5].RemotePort);
}

TEST_F(DownloadCommand, AnEmptyListSucceedsAtOnce) {
  TDownloadSummary summary = Command.Run({});
  EXPECT_EQ(summary.Message, kDownloadSuccessMessage);
  EXPECT_TRUE(Server.Requests().empty());
}

TEST_F(DownloadCommand, AnUnreachableServerCountsAsAFailedRow) {
  std::string closed;
  {
    // The server is destroyed at the end of the block, so its address points to a port it no
    // longer listens on.
    TTestHttpServer gone;
    closed = gone.Url("/files/a.bin");
  }
  TDownloadSummary summary = Command.Run({{"a.bin", closed, Folder.Path(), ""}, Row("b.bin", "/files/b.bin")});
  EXPECT_EQ(summary.FailedCount, 1);
  // No partial file is left behind for a connection that never opened.
  EXPECT_FALSE(std::filesystem::exists(Folder.Path() + "a.bin.part"));
  EXPECT_TRUE(std::filesystem::exists(Folder.Path() + "b.bin"));
}

// Each case is a row folder and name; an empty Reason means the file arrives, otherwise the row
// fails with a reason containing that text. Folders are made only inside the list's folder: a new
// nested one, and one named through a subfolder in the file name. Refused are a folder outside,
// one under a symlink leading outside, a .. escape, a drive path, an existing file and a folder
// under that file.
TEST_F(DownloadCommand, AMissingFolderIsMadeInsideTheListsFolderElseItsRowAloneFails) {
  TTempFolder outside;
  std::ofstream(Folder.Path() + "a-file") << "x";
  // link points outside, so a folder under it lies outside the list's folder though its path
  // starts inside.
  std::filesystem::create_directory_symlink(outside.Path(), Folder.Path() + "link");
  struct TCase {
    std::string Pasta;
    std::string NomeArquivo;
    std::string Reason;  // empty: the file arrives
  };
  const TCase cases[] = {
      {Folder.Path() + "novo/sub", "a.bin", ""},
      {Folder.Path() + "dados", "mais/a.bin", ""},
      {outside.Path() + "none", "a.bin",
       "A pasta " + outside.Path() + "none de a.bin não existe, e o programa só cria pastas "
       "dentro da pasta da lista de downloads (" + Folder.Path().substr(0, Folder.Path().size() - 1) + ")"},
      {Folder.Path() + "link/none", "a.bin",
       "A pasta " + Folder.Path() + "link/none de a.bin não existe, e o programa só cria pastas "
       "dentro da pasta da lista de downloads ("},
      {Folder.Path() + "dados/../../fora", "a.bin", "e o programa só cria pastas dentro da pasta"},
      {"C:\\Orvanta", "Orvanta.exe",
       "A pasta C:\\Orvanta de Orvanta.exe não existe, e o programa só cria pastas dentro"},
      {Folder.Path() + "a-file", "a.bin",
       "A pasta " + Folder.Path() + "a-file de a.bin não pode ser usada: já existe um arquivo com esse nome"},
      {Folder.Path() + "a-file/sub", "a.bin",
       "A pasta " + Folder.Path() + "a-file/sub de a.bin não existe e não pôde ser criada: "},
  };
  for (const TCase& item : cases) {
    SCOPED_TRACE(item.Pasta + " " + item.NomeArquivo);
    Log.clear();
    Outcomes.clear();
    // The row after it is tried all the same.
    TDownloadSummary summary = Command.Run(
        {{item.NomeArquivo, Server.Url("/files/a.bin"), item.Pasta, ""}, Row("b.bin", "/files/b.bin")});
    ASSERT_EQ(Outcomes.size(), 2u);
    EXPECT_EQ(Outcomes[1].second.Result, TDownloadResult::Completed);
    // Pasta has no trailing separator, so one is added.
    const std::string file = item.Pasta + "/" + item.NomeArquivo;
    if (item.Reason.empty()) {
      EXPECT_EQ(summary.FailedCount, 0);
      EXPECT_EQ(ReadFile(file), TestBytes(70000, 1));
      continue;
    }
    EXPECT_EQ(summary.FailedCount, 1);
    EXPECT_EQ(Outcomes[0].second.Result, TDownloadResult::Failed);
    EXPECT_NE(Outcomes[0].second.Reason.find(item.Reason), std::string::npos)
        << Outcomes[0].second.Reason;
    EXPECT_EQ(summary.Message, "Download concluído com falhas: 1 arquivo(s) não baixado(s): " +
                                   item.NomeArquivo + ".");
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  // Nothing was made outside, nor named after a drive letter here.
  EXPECT_TRUE(std::filesystem::is_empty(outside.Path()));
  EXPECT_FALSE(std::filesystem::exists(Folder.Path() + "../fora"));
  EXPECT_FALSE(std::filesystem::exists("C:\\Orvanta"));
  // Only the transfers whose folder was ready asked the server.
  EXPECT_EQ(Server.Requests().size(), 2u * 2u + 6u);
}

TEST_F(DownloadCommand, AFileThatCannotTakeItsNameEndsTheCommandSayingWhatWasNotTried) {
  // A folder where the file should go: the partial file cannot take its name.
  std::filesystem::create_directories(Folder.Path() + "a.bin/inside");
  // Run must throw: this failure ends the command instead of failing only its row.
  try {
    Command.Run({Row("a.bin", "/files/a.bin"), Row("b.bin", "/files/b.bin"), Row("c.bin", "/files/b.bin")});
    ADD_FAILURE() << "no error";
  } catch (const EDownloadError& error) {
    const std::string message = error.what();
    // The message starts with the rename error and goes on to say where the download stopped and
    // how many rows, here 2, were not tried.
    EXPECT_EQ(message.rfind("Não foi possível renomear o arquivo: " + Folder.Path() + "a.bin.part", 0), 0u)
        << message;
    EXPECT_NE(message.find(". O download parou em a.bin: 2 arquivo(s) seguinte(s) da lista não foram "
                           "tentados."),
              std::string::npos)
        << message;
  }
  // The row that ended the command has its outcome too; the later ones were not started.
  EXPECT_EQ(RowsSeen, (std::vector<size_t>{0}));
  ASSERT_EQ(Outcomes.size(), 1u);
  EXPECT_EQ(Outcomes[0].second.Result, TDownloadResult::Failed);
  EXPECT_EQ(Outcomes[0].second.Reason.rfind("Não foi possível renomear o arquivo", 0), 0u);
  // Only a.bin was requested.
  EXPECT_EQ(Server.Requests().size(), 1u);
}

TEST_F(DownloadCommand, AnInterruptKeepsThePartialFileAndStartsNoFurtherRow) {
  // The first progress report of the first transfer interrupts the command.
  Download.SetOnHookMonitor([&](TDownloader&, int64_t, int64_t, double, uint32_t, uint32_t, uint32_t) {
    Command.Interrupt();
  });
  TDownloadSummary summary = Command.Run({Row("a.bin", "/files/a.bin?slow=1"), Row("b.bin", "/files/b.bin")});
  EXPECT_TRUE(summary.Interrupted);
  // Both rows count as failed: the interrupted one and the one never started.
  EXPECT_EQ(summary.FailedCount, 2);
  EXPECT_TRUE(std::filesystem::exists(Folder.Path() + "a.bin.part"));
  // The interrupt leaves the downloader's own status at stDownload, so it does not carry over as a
  // pause or stop into a later transfer.
  EXPECT_EQ(Download.DownloadStatus(), stDownload);
  EXPECT_EQ(Server.Requests().size(), 1u);
}

}  // namespace
