#include <gtest/gtest.h>

#include <filesystem>

#include "EDownloadError.h"
#include "Fixtures.h"
#include "TDownloadCommand.h"
#include "TempDatabase.h"
#include "TestHttpServer.h"

using namespace testsupport;

namespace {

class DownloadCommand : public ::testing::Test {
 protected:
  DownloadCommand() : Command(Download) {
    Server.AddFile("a.bin", TestBytes(70000, 1));
    Server.AddFile("b.bin", TestBytes(50000, 2));
    Command.SetOnRow([this](size_t row) { RowsSeen.push_back(row); });
    Command.SetOnLog([this](const std::string& line) { Log.push_back(line); });
  }
  TDownloadRow Row(const std::string& AName, const std::string& APath) {
    return {AName, Server.Url(APath), Folder.Path(), ""};
  }

  TTempFolder Folder;
  TTestHttpServer Server;
  TDownloader Download;
  TDownloadCommand Command;
  std::vector<size_t> RowsSeen;
  std::vector<std::string> Log;
};

TEST_F(DownloadCommand, EveryRowInOrderOverOneConnectionAndTheFailuresCounted) {
  TDownloadSummary summary =
      Command.Run({Row("a.bin", "/files/a.bin"), Row("gone.bin", "/files/gone.bin"), Row("b.bin", "/files/b.bin")});
  EXPECT_EQ(RowsSeen, (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(summary.RowCount, 3);
  EXPECT_EQ(summary.FailedCount, 1);
  EXPECT_EQ(summary.Message, "Download concluído com falhas: 1 arquivo(s) não baixado(s).");
  ASSERT_EQ(Log.size(), 1u);
  EXPECT_NE(Log[0].find("gone.bin"), std::string::npos);
  EXPECT_NE(Log[0].find("404"), std::string::npos) << Log[0];
  EXPECT_EQ(ReadFile(Folder.Path() + "a.bin"), TestBytes(70000, 1));
  EXPECT_EQ(ReadFile(Folder.Path() + "b.bin"), TestBytes(50000, 2));
  auto requests = Server.Requests();
  ASSERT_EQ(requests.size(), 3u);

  // A Stop chosen while no transfer runs only sets the status: the next transfer starts afresh.
  Download.SetDownloadStatus(stStop);
  RowsSeen.clear();
  summary = Command.Run({Row("a.bin", "/files/a.bin"), Row("b.bin", "/files/b.bin"), Row("a.bin", "/files/b.bin")});
  EXPECT_EQ(summary.Message, kDownloadSuccessMessage);
  EXPECT_EQ(ReadFile(Folder.Path() + "a.bin"), TestBytes(50000, 2));  // the second row replaced the first
  // One request per file, and the rows on one server share one connection.
  requests = Server.Requests();
  ASSERT_EQ(requests.size(), 6u);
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
    TTestHttpServer gone;
    closed = gone.Url("/files/a.bin");
  }
  TDownloadSummary summary = Command.Run({{"a.bin", closed, Folder.Path(), ""}, Row("b.bin", "/files/b.bin")});
  EXPECT_EQ(summary.FailedCount, 1);
  EXPECT_FALSE(std::filesystem::exists(Folder.Path() + "a.bin.part"));
  EXPECT_TRUE(std::filesystem::exists(Folder.Path() + "b.bin"));
}

TEST_F(DownloadCommand, AFileErrorEndsTheCommandAtOnce) {
  TDownloadRow noFolder{"a.bin", Server.Url("/files/a.bin"), Folder.Path() + "none/", ""};
  try {
    Command.Run({noFolder, Row("b.bin", "/files/b.bin")});
    ADD_FAILURE() << "no error";
  } catch (const EDownloadError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("Não foi possível abrir o arquivo: " + Folder.Path() + "none/a.bin.part", 0), 0u)
        << error.what();
  }
  EXPECT_EQ(RowsSeen.size(), 1u);
  EXPECT_TRUE(Server.Requests().empty());
}

TEST_F(DownloadCommand, AnInterruptKeepsThePartialFileAndStartsNoFurtherRow) {
  Download.SetOnHookMonitor([&](TDownloader&, int64_t, int64_t, double, uint32_t, uint32_t, uint32_t) {
    Command.Interrupt();
  });
  TDownloadSummary summary = Command.Run({Row("a.bin", "/files/a.bin?slow=1"), Row("b.bin", "/files/b.bin")});
  EXPECT_TRUE(summary.Interrupted);
  EXPECT_EQ(summary.FailedCount, 2);
  EXPECT_TRUE(std::filesystem::exists(Folder.Path() + "a.bin.part"));
  EXPECT_EQ(Download.DownloadStatus(), stDownload);
  EXPECT_EQ(Server.Requests().size(), 1u);
}

}  // namespace
