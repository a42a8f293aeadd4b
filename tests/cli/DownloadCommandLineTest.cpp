#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Fixtures.h"
#include "TempDatabase.h"
#include "TestHttpServer.h"

using namespace testsupport;

namespace {

// The disk the child sees: a limit on the size of every file it writes (a write past it fails
// as on a full disk), or a small disk of its own mounted on a folder.
struct TChildDisk {
  rlim_t FileSizeLimit = RLIM_INFINITY;
  std::string SmallDiskFolder;  // empty: none
  std::string SmallDiskOptions = "size=8m";
};

// The exit status of a child that could not mount its small disk.
constexpr int kCannotMount = 125;

// qarn-update started in a folder of the test, its output going to files there.
class TChild {
 public:
  TChild(const TTempFolder& AFolder, const std::vector<std::string>& AArguments,
         const TChildDisk& ADisk = {})
      : FFolder(AFolder) {
    std::vector<std::string> argv{QARN_UPDATE_BIN};
    argv.insert(argv.end(), AArguments.begin(), AArguments.end());
    // Everything the child needs is made before fork: the test's server threads may hold the
    // allocator's lock at that moment.
    std::vector<char*> pointers;
    for (auto& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    const std::string outFile = AFolder.Path() + "out.txt", errFile = AFolder.Path() + "err.txt";
    FPid = fork();
    if (FPid == 0) {
      // The small disk lives in a mount namespace of the child's own: it goes when the child does.
      if (!ADisk.SmallDiskFolder.empty() &&
          (unshare(CLONE_NEWNS) != 0 ||
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
           mount("tmpfs", ADisk.SmallDiskFolder.c_str(), "tmpfs", 0,
                 ADisk.SmallDiskOptions.c_str()) != 0))
        _exit(kCannotMount);
      if (ADisk.FileSizeLimit != RLIM_INFINITY) {
        // Ignored, the signal lets the write fail with EFBIG instead of ending the process.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{ADisk.FileSizeLimit, ADisk.FileSizeLimit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
      }
      if (chdir(AFolder.Path().c_str()) != 0) _exit(127);
      dup2(open("/dev/null", O_RDONLY), 0);
      dup2(open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
      dup2(open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
      execv(pointers[0], pointers.data());
      _exit(127);
    }
  }
  ~TChild() {
    if (FPid > 0 && !FDone) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
  }
  void Signal(int ASignal) { kill(FPid, ASignal); }
  TRun Wait() {
    int status = 0;
    waitpid(FPid, &status, 0);
    FDone = true;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(FFolder.Path() + "out.txt"),
            ReadFile(FFolder.Path() + "err.txt")};
  }

 private:
  const TTempFolder& FFolder;
  pid_t FPid = -1;
  bool FDone = false;
};

TRun QarnDownload(const TTempFolder& AFolder, const std::vector<std::string>& AArguments,
                  const TChildDisk& ADisk = {}) {
  std::vector<std::string> arguments{"download"};
  arguments.insert(arguments.end(), AArguments.begin(), AArguments.end());
  return TChild(AFolder, arguments, ADisk).Wait();
}

bool Has(const std::string& AText, const std::string& APart) {
  return AText.find(APart) != std::string::npos;
}

class DownloadCommandLine : public ::testing::Test {
 protected:
  DownloadCommandLine() {
    Server.AddFile("a.bin", TestBytes(300000, 1));
    Server.AddFile("b.bin", TestBytes(1000, 2));
  }
  // ARQUIVOS.XML in the test's folder, each row given as {name, path on the server}.
  void WriteList(const std::vector<std::pair<std::string, std::string>>& ARows) {
    std::ofstream list(Folder.Path() + "ARQUIVOS.XML");
    list << "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
            "<FIELD attrname=\"NomeArquivo\" fieldtype=\"string\" WIDTH=\"300\"/>"
            "<FIELD attrname=\"URL\" fieldtype=\"string\" WIDTH=\"800\"/>"
            "<FIELD attrname=\"Pasta\" fieldtype=\"string\" WIDTH=\"500\"/>"
            "</FIELDS><PARAMS/></METADATA><ROWDATA>";
    for (const auto& [name, path] : ARows)
      list << "<ROW NomeArquivo=\"" << name << "\" URL=\"" << Server.Url(path) << "\" Pasta=\"files\"/>";
    list << "</ROWDATA></DATAPACKET>";
  }
  std::string File(const std::string& AName) { return Folder.Path() + "files/" + AName; }

  TTempFolder Folder;
  TTestHttpServer Server;
};

TEST_F(DownloadCommandLine, EveryRowArrivesAndTheExitStatusIsZero) {
  std::filesystem::create_directory(Folder.Path() + "files");
  WriteList({{"a.bin", "/files/a.bin"}, {"b.bin", "/files/b.bin"}});
  TRun run = QarnDownload(Folder, {});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "Download concluído com sucesso!\n");
  EXPECT_TRUE(ReadFile(File("a.bin")) == TestBytes(300000, 1));
  EXPECT_TRUE(ReadFile(File("b.bin")) == TestBytes(1000, 2));
}

TEST_F(DownloadCommandLine, RowsThatDidNotArriveAreCountedAndTheExitStatusIsOne) {
  std::filesystem::create_directory(Folder.Path() + "files");
  WriteList({{"a.bin", "/files/a.bin"}, {"x.bin", "/files/gone.bin"}, {"y.bin", "/files/gone.bin"}});
  std::filesystem::rename(Folder.Path() + "ARQUIVOS.XML", Folder.Path() + "other.xml");
  TRun run = QarnDownload(Folder, {"--list", "other.xml"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_NE(run.Err.find("Download concluído com falhas: 2 arquivo(s) não baixado(s): x.bin, y.bin."),
            std::string::npos)
      << run.Err;
  EXPECT_NE(run.Err.find("HTTP 404"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(File("a.bin")));
}

TEST_F(DownloadCommandLine, EscapeSequencesInNamesAndAddressesNeverReachTheOutput) {
  std::filesystem::create_directory(Folder.Path() + "files");
  // A name that retitles the terminal's window and clears its screen, an address that makes
  // the text blink; neither can be downloaded.
  WriteList({{"e\x1b]0;PWNED\x07\x1b[2J.bin", "/files/gone.bin"},
             {"b.bin", "/files/gone\x1b[5m.bin"}});
  TRun run = QarnDownload(Folder, {});
  EXPECT_EQ(run.Status, 1) << run.Err;
  for (const std::string* shown : {&run.Out, &run.Err})
    for (const std::string sequence : {"\x1b]0;", "\x07", "\x1b[2J", "\x1b[5m"})
      EXPECT_FALSE(Has(*shown, sequence)) << *shown;
  EXPECT_TRUE(Has(run.Err, "Arquivo não baixado: files/e]0;PWNED[2J.bin (O servidor respondeu HTTP 404)"))
      << run.Err;
  EXPECT_TRUE(Has(run.Err, "Baixando: " + Server.Url("/files/gone[5m.bin"))) << run.Err;
}

TEST_F(DownloadCommandLine, UsageErrorsAndAnUnreadableListExitWithTwo) {
  struct TCase {
    std::vector<std::string> Arguments;
    int Status;
    const char* Err;
    const char* Out;
  };
  const TCase cases[] = {
      {{"--bogus"}, 2, "Usage: qarn-update download", ""},
      {{"--list"}, 2, "--list needs a value", ""},
      {{}, 2, "Error: Cannot open file \"", ""},
      {{"--help"}, 0, "", "Usage: qarn-update download [--list FILE]"},
  };
  for (const auto& item : cases) {
    TRun run = QarnDownload(Folder, item.Arguments);
    EXPECT_EQ(run.Status, item.Status) << run.Err;
    EXPECT_NE(run.Err.find(item.Err), std::string::npos) << run.Err;
    EXPECT_NE(run.Out.find(item.Out), std::string::npos) << run.Out;
  }
  // The list is read from the current directory.
  EXPECT_NE(QarnDownload(Folder, {}).Err.find(Folder.Path() + "ARQUIVOS.XML"), std::string::npos);
}

TEST_F(DownloadCommandLine, CtrlCKeepsThePartialFileForTheNextRun) {
  std::filesystem::create_directory(Folder.Path() + "files");
  WriteList({{"a.bin", "/files/a.bin?hold=200000"}, {"b.bin", "/files/b.bin"}});
  {
    TChild child(Folder, {"download"});
    Server.WaitUntilHolding();
    // What the server sent reaches the partial file before the interrupt, so its size is known.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::error_code error;
    while (std::filesystem::file_size(File("a.bin.part"), error) < 200000 || error) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the partial file never grew";
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    child.Signal(SIGINT);
    TRun run = child.Wait();
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_NE(run.Err.find("Interrompido"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("2 arquivo(s) não baixado(s)"), std::string::npos) << run.Err;
  }
  EXPECT_EQ(std::filesystem::file_size(File("a.bin.part")), 200000u);
  EXPECT_FALSE(std::filesystem::exists(File("b.bin")));
  EXPECT_EQ(Server.Requests().size(), 1u);

  WriteList({{"a.bin", "/files/a.bin"}, {"b.bin", "/files/b.bin"}});
  TRun again = QarnDownload(Folder, {});
  EXPECT_EQ(again.Status, 0) << again.Err;
  EXPECT_EQ(Server.Requests()[1].Range, "bytes=200000-");
  EXPECT_TRUE(ReadFile(File("a.bin")) == TestBytes(300000, 1));
}

TEST_F(DownloadCommandLine, UnusableRowsFailAloneAndTheRestOfTheListIsTried) {
  std::filesystem::create_directory(Folder.Path() + "files");
  WriteList({{"", "/get/?file=b.bin"},           // no name anywhere
             {"../escape.bin", "/files/b.bin"},  // a name outside its folder
             {"a.bin", "/files/a.bin"},          // 300000 bytes on a disk that takes 100000
             {"b.bin", "/files/b.bin"}});
  TChildDisk disk;
  disk.FileSizeLimit = 100000;
  TRun run = QarnDownload(Folder, {}, disk);
  EXPECT_EQ(run.Status, 1) << run.Err;
  EXPECT_TRUE(Has(run.Err, "(Favor informar o nome do arquivo para download!)")) << run.Err;
  EXPECT_TRUE(Has(run.Err, "(Nome de arquivo fora da pasta de destino: ../escape.bin)")) << run.Err;
  EXPECT_TRUE(Has(run.Err,
                  "Arquivo não baixado: files/a.bin (Não foi possível gravar o arquivo a.bin na "
                  "pasta files: o arquivo passou do tamanho que o disco aceita)"))
      << run.Err;
  EXPECT_TRUE(Has(run.Err, "Download concluído com falhas: 3 arquivo(s) não baixado(s): " +
                               Server.Url("/get/?file=b.bin") + ", ../escape.bin, a.bin."))
      << run.Err;
  EXPECT_TRUE(ReadFile(File("b.bin")) == TestBytes(1000, 2));
  EXPECT_FALSE(std::filesystem::exists(Folder.Path() + "escape.bin"));
  // What was written before the disk refused more stays for a resume.
  EXPECT_TRUE(ReadFile(File("a.bin.part")) == TestBytes(300000, 1).substr(0, 100000));
}

TEST_F(DownloadCommandLine, AFileThatWouldFillTheDiskEndsItsRowAndLeavesRoomForTheNext) {
  Server.AddFile("big.bin", TestBytes(12 << 20, 3));
  std::filesystem::create_directory(Folder.Path() + "files");
  WriteList({{"big.bin", "/files/big.bin"},              // announced larger than the disk
             {"endless.bin", "/files/a.bin?endless=1"},  // no length, no end
             {"a.bin", "/files/a.bin"}});
  TChildDisk disk;
  disk.SmallDiskFolder = File("");
  TRun run = QarnDownload(Folder, {}, disk);
  if (run.Status == kCannotMount) GTEST_SKIP() << "this machine lets no test mount a small disk";
  EXPECT_EQ(run.Status, 1) << run.Err;
  EXPECT_TRUE(
      Has(run.Err,
          "Arquivo não baixado: files/big.bin (Espaço insuficiente no disco da pasta de destino)"))
      << run.Err;
  EXPECT_TRUE(Has(
      run.Err,
      "Arquivo não baixado: files/endless.bin (Espaço insuficiente no disco da pasta de destino)"))
      << run.Err;
  // The endless body took the disk up to its reserve and no further, and gave its room back:
  // a.bin, on the same disk, arrived.
  EXPECT_TRUE(Has(run.Err,
                  "Download concluído com falhas: 2 arquivo(s) não baixado(s): big.bin, endless.bin."))
      << run.Err;
  EXPECT_FALSE(Has(run.Err, "Arquivo não baixado: files/a.bin")) << run.Err;
}

}  // namespace
