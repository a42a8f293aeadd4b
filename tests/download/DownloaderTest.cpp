/*
 * Tests TDownloader, which fetches one file per StartDownload into a ".part" file beside its final
 * name and renames it when whole, against a local test HTTP server whose query options make it
 * hold, trickle, ignore ranges, misstate sizes or send odd names. The fixture records every
 * status, progress and after-download hook under a mutex, since the hooks may run on another
 * thread, and its progress hook can set a pause or stop once PauseAt bytes have arrived. A partial
 * file keeps its first answer's validator in a ".part.validator" file, and a later Get resumes
 * with Range and If-Range only when one was kept. Further tests cover names, protected files,
 * digests, TLS redirects and control from another thread.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "EDownloadError.h"
#include "Fixtures.h"
#include "Sha256.h"
#include "TDownloadWorker.h"
#include "TDownloader.h"
#include "TPartialFile.h"
#include "platform/Platform.h"
#include "settings/TSettings.h"
#include "TempDatabase.h"
#include "TestHttpServer.h"

using namespace testsupport;

namespace {

// 1 MiB, 64 blocks of the 16384-byte receive buffer, so a transfer reports progress many times.
constexpr size_t kSize = 1 << 20;

struct TStatusEvent {
  THookSocketReason Reason;
  int64_t ToDownload, Downloaded;
  TDownloadStatus Status;
};

// Everything the downloader reported, recorded from whichever thread raises it.
struct TEvents {
  // Guards every field below, which the hooks write and the test reads.
  std::mutex Mutex;
  // Notified after each progress event is recorded.
  std::condition_variable Changed;
  std::vector<TStatusEvent> Status;
  std::vector<int64_t> Monitor;  // BytesDownloaded of each monitor event
  // How many times the after-download hook ran.
  int After = 0;

  void Clear() {
    std::lock_guard<std::mutex> lock(Mutex);
    Status.clear();
    Monitor.clear();
    After = 0;
  }
  // Returns once at least one progress event is recorded; a Clear before a transfer makes it wait
  // for that transfer's own.
  void WaitForMonitor() {
    std::unique_lock<std::mutex> lock(Mutex);
    Changed.wait(lock, [this] { return !Monitor.empty(); });
  }
  std::vector<THookSocketReason> Reasons() {
    std::vector<THookSocketReason> reasons;
    for (const auto& event : Status) reasons.push_back(event.Reason);
    return reasons;
  }
};

bool Exists(const std::string& APath) { return std::filesystem::exists(APath); }

// Lowercase hex SHA-256 of the bytes through OpenSSL, computed apart from the downloader's own
// FileSha256 as a check on it.
std::string FileSha256Of(const std::string& ABytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(ABytes.data(), ABytes.size(), digest, &length, EVP_sha256(), nullptr);
  std::string text;
  // Two hex digits per byte, high nibble first.
  for (unsigned int i = 0; i < length; ++i) text += "0123456789abcdef"[digest[i] >> 4], text += "0123456789abcdef"[digest[i] & 15];
  return text;
}

class Downloader : public ::testing::Test {
 protected:
  Downloader() : Content(TestBytes(kSize)) {
    Server.AddFile("file.bin", Content);
    // The block size also bounds the first progress figure of a resume, checked in the pause test.
    Download.SetSizeRecvBuffer(16384);
    Download.SetOnHookStatus([this](TDownloader&, THookSocketReason reason, int64_t toDownload,
                                    int64_t downloaded, TDownloadStatus status) {
      std::lock_guard<std::mutex> lock(Events.Mutex);
      Events.Status.push_back({reason, toDownload, downloaded, status});
    });
    Download.SetOnHookMonitor([this](TDownloader& sender, int64_t, int64_t downloaded, double, uint32_t,
                                     uint32_t, uint32_t) {
      {
        std::lock_guard<std::mutex> lock(Events.Mutex);
        Events.Monitor.push_back(downloaded);
      }
      Events.Changed.notify_all();
      // PauseAt of 0 never acts; otherwise each report at or past PauseAt sets OnMonitor, stPause
      // unless a test changes it, from inside the transfer.
      if (PauseAt > 0 && downloaded >= PauseAt) sender.SetDownloadStatus(OnMonitor);
    });
    Download.SetOnAfterDownload([this](TDownloader&, TDownloadStatus) {
      std::lock_guard<std::mutex> lock(Events.Mutex);
      ++Events.After;
    });
  }

  // Sets every field on each call because one downloader serves many transfers in a test.
  TDownloadOutcome Get(const std::string& APath, const std::string& AName = "file.bin",
                       const std::string& ASha256 = "") {
    Download.SetProtocolo(TProtocolo::protHTTP);
    Download.SetDownloadDest(Folder.Path());
    Download.SetDownloadNomeArq(AName);
    Download.SetDownloadUrl(Server.Url(APath));
    Download.SetDownloadSha256(ASha256);
    return Download.StartDownload();
  }
  // A partial file as a transfer of the server's present file.bin leaves it: its bytes, and
  // beside them the validator of the answer they began with (none when empty).
  void WritePartial(const std::string& ABytes, std::optional<std::string> AValidator = {}) {
    std::ofstream(Final() + ".part", std::ios::binary) << ABytes;
    // No AValidator means the server's present ETag; an empty one keeps no validator.
    TPartialFile(Final() + ".part").KeepValidator(AValidator.value_or(Server.ETag("file.bin")));
  }
  std::string Final() const { return Folder.Path() + "file.bin"; }

  TTempFolder Folder;
  TTestHttpServer Server;
  TDownloader Download;
  TEvents Events;
  std::string Content;
  int64_t PauseAt = 0;
  TDownloadStatus OnMonitor = stPause;
};

TEST_F(Downloader, AWholeFileArrivesUnderItsNameAndReplacesAnOldOne) {
  std::ofstream(Final()) << "old version";
  TDownloadOutcome outcome = Get("/files/file.bin");
  EXPECT_EQ(outcome.Result, TDownloadResult::Completed) << outcome.Reason;
  EXPECT_EQ(outcome.FileName, Final());
  EXPECT_EQ(FileSha256(Final()), FileSha256Of(Content));
  EXPECT_FALSE(Exists(Final() + ".part"));

  // A fresh transfer reports connect, the size to read, then close; the read count gives the whole
  // size with nothing yet on disk.
  EXPECT_EQ(Events.Reasons(), (std::vector<THookSocketReason>{HR_Connect, HR_ReadCount, HR_SocketClose}));
  EXPECT_EQ(Events.Status[1].ToDownload, static_cast<int64_t>(kSize));
  EXPECT_EQ(Events.Status[1].Downloaded, 0);
  EXPECT_EQ(Events.Status[2].Status, stDownload);
  ASSERT_GE(Events.Monitor.size(), kSize / 16384);
  EXPECT_EQ(Events.Monitor.back(), static_cast<int64_t>(kSize));
  EXPECT_EQ(Events.After, 1);
  ASSERT_EQ(Server.Requests().size(), 1u);
  // No Range header for a fresh transfer.
  EXPECT_EQ(Server.Requests()[0].Range, "");
}

TEST_F(Downloader, APauseKeepsThePartialFileAndTheResumeCompletesItByteForByte) {
  // Half a megabyte in, the progress hook pauses the transfer.
  PauseAt = kSize / 2;
  TDownloadOutcome paused = Get("/files/file.bin");
  EXPECT_EQ(paused.Result, TDownloadResult::Paused);
  EXPECT_EQ(Events.Status.back().Status, stPause);
  EXPECT_FALSE(Exists(Final()));
  const int64_t onDisk = static_cast<int64_t>(std::filesystem::file_size(Final() + ".part"));
  // The pause lands at or past the half, so the partial file holds between half and all of the
  // bytes, as a prefix of the content.
  EXPECT_GE(onDisk, static_cast<int64_t>(kSize / 2));
  EXPECT_LT(onDisk, static_cast<int64_t>(kSize));
  EXPECT_TRUE(ReadFile(Final() + ".part") == Content.substr(0, static_cast<size_t>(onDisk)));

  PauseAt = 0;
  Events.Clear();
  TDownloadOutcome resumed = Get("/files/file.bin");
  EXPECT_EQ(resumed.Result, TDownloadResult::Completed) << resumed.Reason;
  EXPECT_TRUE(ReadFile(Final()) == Content);
  // The resume asks for the rest from the partial file's size, guarded by the ETag kept beside it.
  EXPECT_EQ(Server.Requests().back().Range, "bytes=" + std::to_string(onDisk) + "-");
  EXPECT_EQ(Server.Requests().back().IfRange, Server.ETag("file.bin"));
  // The validator file goes once the file is whole.
  EXPECT_FALSE(Exists(Final() + ".part.validator"));
  // The figures start at the bytes already on disk.
  ASSERT_EQ(Events.Status[1].Reason, HR_ReadCount);
  EXPECT_EQ(Events.Status[1].ToDownload, static_cast<int64_t>(kSize));
  EXPECT_EQ(Events.Status[1].Downloaded, onDisk);
  ASSERT_FALSE(Events.Monitor.empty());
  EXPECT_GT(Events.Monitor.front(), onDisk);
  EXPECT_LE(Events.Monitor.front(), onDisk + 16384);
}

TEST_F(Downloader, AResumeNeverSplicesTwoVersionsOfAFile) {
  // Version 1 and a longer version 2; each case leaves 500 bytes of version 1 in the partial file,
  // then puts version 2 on the server.
  const std::string v1 = TestBytes(1000, 11), v2 = TestBytes(1200, 12);
  enum class TKept { ETag, Date, Nothing };
  const struct {
    const char* Label;
    const char* Query;
    TKept Kept;       // what the partial file of version 1 keeps beside it
    size_t Requests;  // how many the transfer takes
    bool AsksForRange;
  } cases[] = {
      {"an honest server answers the new version whole", "", TKept::ETag, 1, true},
      {"the same by its Last-Modified date", "?validator=modified", TKept::Date, 1, true},
      // A 206 whose ETag is another version's is not appended: the file starts again.
      {"a server that ignores If-Range", "?ifrange=ignore", TKept::ETag, 2, true},
      {"a server that ignores If-Range and sends no validator",
       "?ifrange=ignore&validator=none", TKept::ETag, 2, true},
      // Nothing tells which version its bytes are of: no range is asked for.
      {"a partial file without a validator", "?ifrange=ignore&validator=none", TKept::Nothing, 1,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    Server.AddFile("file.bin", v1);
    // The validator kept is version 1's ETag, its Last-Modified date or nothing.
    const std::string kept = c.Kept == TKept::ETag   ? Server.ETag("file.bin")
                             : c.Kept == TKept::Date ? Server.LastModified("file.bin")
                                                     : "";
    WritePartial(v1.substr(0, 500), kept);
    Server.AddFile("file.bin", v2);
    const size_t before = Server.Requests().size();
    TDownloadOutcome outcome = Get(std::string("/files/file.bin") + c.Query);
    EXPECT_EQ(outcome.Result, TDownloadResult::Completed) << outcome.Reason;
    EXPECT_TRUE(ReadFile(Final()) == v2);
    EXPECT_FALSE(Exists(Final() + ".part"));
    EXPECT_FALSE(Exists(Final() + ".part.validator"));
    const auto requests = Server.Requests();
    // Two requests mean the first answer was refused and the file was fetched again.
    ASSERT_EQ(requests.size() - before, c.Requests);
    EXPECT_EQ(requests[before].Range, c.AsksForRange ? "bytes=500-" : "");
    EXPECT_EQ(requests[before].IfRange, c.AsksForRange ? kept : "");
    // When fetched again, the second request asks for no range; otherwise the only request is the
    // first.
    EXPECT_EQ(requests.back().Range, c.Requests == 2 ? "" : requests[before].Range);
  }
}

TEST_F(Downloader, AFirstAnswerWithoutAStrongValidatorLeavesAPartialFileThatStartsAgain) {
  // A weak ETag is no validator for If-Range, and the answer has no date either.
  PauseAt = kSize / 2;
  // The pause still leaves a partial file, but no validator beside it.
  EXPECT_EQ(Get("/files/file.bin?validator=weak").Result, TDownloadResult::Paused);
  EXPECT_TRUE(Exists(Final() + ".part"));
  EXPECT_FALSE(Exists(Final() + ".part.validator"));
  PauseAt = 0;
  EXPECT_EQ(Get("/files/file.bin?validator=weak").Result, TDownloadResult::Completed);
  // Without a validator the second transfer asks for the whole file.
  EXPECT_EQ(Server.Requests().back().Range, "");
  EXPECT_TRUE(ReadFile(Final()) == Content);
}

TEST_F(Downloader, AStopDeletesThePartialFile) {
  // A stop a quarter of the way in, set from the progress hook.
  PauseAt = kSize / 4;
  OnMonitor = stStop;
  TDownloadOutcome stopped = Get("/files/file.bin");
  EXPECT_EQ(stopped.Result, TDownloadResult::Stopped);
  EXPECT_EQ(Events.Status.back().Status, stStop);
  EXPECT_FALSE(Exists(Final() + ".part"));
  EXPECT_FALSE(Exists(Final() + ".part.validator"));
  EXPECT_FALSE(Exists(Final()));
}

TEST_F(Downloader, AnErrorAnswerIsNeverWrittenIntoThePartialFile) {
  // The 404 for a fresh transfer leaves no file at all.
  TDownloadOutcome fresh = Get("/files/missing.bin", "file.bin");
  EXPECT_EQ(fresh.Result, TDownloadResult::Failed);
  EXPECT_NE(fresh.Reason.find("404"), std::string::npos) << fresh.Reason;
  EXPECT_FALSE(Exists(Final() + ".part"));
  EXPECT_FALSE(Exists(Final()));

  // A partial file survives a 404 from another address unchanged, and a later transfer of file.bin
  // still completes.
  WritePartial(Content.substr(0, 1000));
  EXPECT_EQ(Get("/files/missing.bin", "file.bin").Result, TDownloadResult::Failed);
  EXPECT_TRUE(ReadFile(Final() + ".part") == Content.substr(0, 1000));
  EXPECT_EQ(Get("/files/file.bin").Result, TDownloadResult::Completed);
  EXPECT_TRUE(ReadFile(Final()) == Content);
}

TEST_F(Downloader, ASilentServerRunsIntoTheTimeOutAndWhatArrivedStays) {
  Download.SetTimeOut(1000);
  TDownloadOutcome outcome = Get("/files/file.bin?hold=300000");
  EXPECT_EQ(outcome.Result, TDownloadResult::Failed);
  EXPECT_NE(outcome.Reason.find("Tempo esgotado"), std::string::npos) << outcome.Reason;
  // The partial file holds exactly the first 300000 bytes, so hold=300000 makes the server go
  // silent after that many.
  EXPECT_TRUE(ReadFile(Final() + ".part") == Content.substr(0, 300000));
  EXPECT_FALSE(Exists(Final()));
}

TEST_F(Downloader, ATricklingServerEndsItsRowAtTheLowSpeedFloorAndWhatArrivedStays) {
  // A byte every 100 ms resets any idle time-out; an average of 1000 bytes a second over two
  // seconds does not let it hold the row.
  Download.SetLowSpeedLimit(1000, 2);
  // Without the floor nothing would end the transfer: a pause after 30 s makes that a failure
  // of the test instead of a hang.
  std::atomic<bool> ended{false};
  // Checks every 100 ms for 300 rounds, 30 s, and pauses the transfer only if it is still running
  // then.
  std::thread watchdog([&] {
    for (int i = 0; i < 300 && !ended.load(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!ended.load()) Download.SetDownloadStatus(stPause);
  });
  TDownloadOutcome outcome = Get("/files/file.bin?trickle=100");
  // Set before join so the watchdog ends at its next check.
  ended.store(true);
  watchdog.join();
  EXPECT_EQ(outcome.Result, TDownloadResult::Failed);
  EXPECT_EQ(outcome.Reason, "Transferência lenta demais: menos de 1000 bytes/s durante 2 s");
  const std::string partial = ReadFile(Final() + ".part");
  // At least 5 and fewer than 1000 bytes arrived before the floor ended the row.
  EXPECT_GE(partial.size(), 5u);
  EXPECT_LT(partial.size(), 1000u);
  EXPECT_TRUE(partial == Content.substr(0, partial.size()));
  EXPECT_FALSE(Exists(Final()));
  // The next run goes on from there.
  EXPECT_EQ(Get("/files/file.bin").Result, TDownloadResult::Completed);
  EXPECT_EQ(Server.Requests().back().Range, "bytes=" + std::to_string(partial.size()) + "-");
  EXPECT_TRUE(ReadFile(Final()) == Content);
}

TEST_F(Downloader, ARedirectIsFollowedAndTheResumeGoesOnThere) {
  // 5000 bytes are already on disk before the redirect.
  WritePartial(Content.substr(0, 5000));
  TDownloadOutcome outcome = Get("/redirect/file.bin");
  EXPECT_EQ(outcome.Result, TDownloadResult::Completed) << outcome.Reason;
  EXPECT_TRUE(ReadFile(Final()) == Content);
  ASSERT_EQ(Server.Requests().size(), 1u);  // only /files/ is logged
  // The partial file's Range goes to the address redirected to.
  EXPECT_EQ(Server.Requests()[0].Range, "bytes=5000-");
}

TEST_F(Downloader, AnAnswerThatDoesNotContinueThePartialFileRestartsIt) {
  struct TCase {
    const char* Label;
    std::string Partial;
    std::string Path;
    size_t Requests;
    // The Downloaded figure expected in each read-count event: 0 where the transfer starts over,
    // -1 in the already-whole case.
    int64_t ReadCountOnDisk;
  };
  const TCase cases[] = {
      // A server without range support answers 200 with the whole file.
      {"no ranges", Content.substr(0, 5000), "/files/file.bin?norange=1", 1, 0},
      // A 206 from elsewhere than the partial file's end: asked again, whole.
      {"misplaced range", Content.substr(0, 5000), "/files/file.bin?badrange=1", 2, 0},
      // A partial file longer than the file itself: 416 for another size.
      {"longer partial", Content + "junk", "/files/file.bin", 2, 0},
      // 416 at exactly the file's size: the partial file is the whole file.
      {"already whole", Content, "/files/file.bin", 1, -1},
  };
  for (const auto& item : cases) {
    // Each case starts without a final file, so the one read afterward is that case's.
    std::filesystem::remove(Final());
    WritePartial(item.Partial);
    Events.Clear();
    size_t before = Server.Requests().size();
    TDownloadOutcome outcome = Get(item.Path);
    EXPECT_EQ(outcome.Result, TDownloadResult::Completed) << item.Label << ": " << outcome.Reason;
    EXPECT_TRUE(ReadFile(Final()) == Content) << item.Label;
    EXPECT_FALSE(Exists(Final() + ".part")) << item.Label;
    EXPECT_EQ(Server.Requests().size() - before, item.Requests) << item.Label;
    // A second request starts over without a Range.
    if (item.Requests == 2) {
      EXPECT_EQ(Server.Requests().back().Range, "") << item.Label;
    }
    for (const auto& event : Events.Status) {
      if (event.Reason == HR_ReadCount) {
        EXPECT_EQ(event.Downloaded, item.ReadCountOnDisk) << item.Label;
      }
    }
  }
}

TEST_F(Downloader, AServerGivenNameLosesItsFolders) {
  // An empty row name makes the downloader ask the server for one first; the server's
  // ../../evil.bin keeps only its last part.
  TDownloadOutcome outcome = Get("/get/?file=file.bin&name=../../evil.bin", "");
  EXPECT_EQ(outcome.Result, TDownloadResult::Completed) << outcome.Reason;
  EXPECT_EQ(outcome.FileName, Folder.Path() + "evil.bin");
  EXPECT_TRUE(ReadFile(Folder.Path() + "evil.bin") == Content);
  EXPECT_EQ(Server.Requests().size(), 2u);  // the name request, then the file

  // A name that is only .., empty, or nothing once its folders go is refused.
  for (const char* name : {"..", "", "sub/"}) {
    TDownloadOutcome refused = Get(std::string("/get/?file=file.bin&name=") + name, "");
    EXPECT_EQ(refused.Result, TDownloadResult::Failed) << name;
    EXPECT_EQ(refused.Reason, "Favor informar o nome do arquivo para download!") << name;
    EXPECT_EQ(refused.FileName, "") << name;
  }
  // The address's own last part comes before the server's name.
  EXPECT_EQ(Get("/files/file.bin?name=other.bin", "").FileName, Final());
}

TEST_F(Downloader, ServerNamesWithControlCharactersAreRefusedLikeDotDot) {
  // Each name would move a terminal's cursor, ring its bell or hide in a listing.
  const std::string names[] = {"evil\x1b[2J.bin", "bell\x07.bin", "del\x7f.bin"};
  // The same names percent-encoded, tried both as the address's last part and as the name the
  // server gives.
  const char* const escaped[] = {"evil%1B%5B2J.bin", "bell%07.bin", "del%7F.bin"};
  for (size_t i = 0; i < std::size(names); ++i) {
    Server.AddFile(names[i], Content);
    for (const std::string& path : {"/files/" + std::string(escaped[i]),
                                    "/get/?file=file.bin&name=" + std::string(escaped[i])}) {
      TDownloadOutcome outcome = Get(path, "");
      EXPECT_EQ(outcome.Result, TDownloadResult::Failed) << path;
      EXPECT_EQ(outcome.Reason, "Favor informar o nome do arquivo para download!") << path;
    }
  }
  // No file of any of these names, nor any partial file, was made.
  EXPECT_TRUE(std::filesystem::is_empty(Folder.Path()));
}

TEST_F(Downloader, ARowNameThatLeavesItsFolderIsRefusedBeforeAnyRequest) {
  std::filesystem::create_directories(Folder.Path() + "sub/inner");
  // Parent steps with either separator, an absolute path, a rooted backslash path and a drive path
  // all leave sub.
  const std::string names[] = {"../escape.bin",  "inner/../../escape.bin",
                               "..\\escape.bin", Folder.Path() + "absolute.bin",
                               "\\absolute.bin", "C:\\absolute.bin"};
  // Like Get but into sub, so a name that climbs one level would land in the test folder.
  auto getInto = [&](const std::string& AName) {
    Download.SetProtocolo(TProtocolo::protHTTP);
    Download.SetDownloadDest(Folder.Path() + "sub");
    Download.SetDownloadNomeArq(AName);
    Download.SetDownloadUrl(Server.Url("/files/file.bin"));
    Download.SetDownloadSha256("");
    return Download.StartDownload();
  };
  for (const std::string& name : names) {
    TDownloadOutcome outcome = getInto(name);
    EXPECT_EQ(outcome.Result, TDownloadResult::Failed) << name;
    EXPECT_EQ(outcome.Reason, "Nome de arquivo fora da pasta de destino: " + name);
    EXPECT_EQ(outcome.FileName, "") << name;
  }
  // Each refusal came before any request.
  EXPECT_TRUE(Server.Requests().empty());
  EXPECT_FALSE(Exists(Folder.Path() + "escape.bin"));
  EXPECT_FALSE(Exists(Folder.Path() + "absolute.bin"));
  EXPECT_TRUE(std::filesystem::is_empty(Folder.Path() + "sub/inner"));
  // The after-download hook still runs once per refused row.
  EXPECT_EQ(Events.After, static_cast<int>(std::size(names)));

  // A subfolder of the row's folder is the row's own business.
  TDownloadOutcome inside = getInto("inner/file.bin");
  EXPECT_EQ(inside.Result, TDownloadResult::Completed) << inside.Reason;
  EXPECT_TRUE(ReadFile(Folder.Path() + "sub/inner/file.bin") == Content);
}

TEST_F(Downloader, AnAnswerShortOfItsAnnouncedSizeKeepsItsPartialFile) {
  // "Content-Range: bytes 400-499/1048576": a well-formed answer for a tenth of what it says.
  WritePartial(Content.substr(0, 400));
  // short=100 ends the answer after 100 bytes, taking the partial file from 400 to 500.
  TDownloadOutcome outcome = Get("/files/file.bin?short=100");
  EXPECT_EQ(outcome.Result, TDownloadResult::Failed);
  // The bytes counted include the 400 already on disk.
  EXPECT_EQ(outcome.Reason, "Arquivo incompleto: 500 de 1048576 bytes recebidos");
  EXPECT_FALSE(Exists(Final()));
  EXPECT_TRUE(ReadFile(Final() + ".part") == Content.substr(0, 500));

  TDownloadOutcome resumed = Get("/files/file.bin");
  EXPECT_EQ(resumed.Result, TDownloadResult::Completed) << resumed.Reason;
  EXPECT_EQ(Server.Requests().back().Range, "bytes=500-");
  EXPECT_TRUE(ReadFile(Final()) == Content);
}

TEST_F(Downloader, ABodyPastItsAnnouncedSizeIsCutOffThere) {
  WritePartial(Content.substr(0, 1000));
  TDownloadOutcome outcome = Get("/files/file.bin?overlong=100000");
  EXPECT_EQ(outcome.Result, TDownloadResult::Failed);
  EXPECT_EQ(outcome.Reason, "O servidor enviou mais que os 1048576 bytes anunciados");
  EXPECT_FALSE(Exists(Final()));
  const std::string partial = ReadFile(Final() + ".part");
  // What stays is at most the announced size and still a prefix of the content.
  EXPECT_LE(partial.size(), kSize);
  EXPECT_TRUE(partial == Content.substr(0, partial.size()));
}

TEST_F(Downloader, AFileTakesItsNameOnlyWhenItsDigestMatches) {
  const std::string digest = FileSha256Of(Content);
  // The expected digest is given in uppercase and matched without regard to case.
  std::string upper = digest;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(Get("/files/file.bin", "file.bin", upper).Result, TDownloadResult::Completed);
  EXPECT_TRUE(ReadFile(Final()) == Content);

  std::filesystem::remove(Final());
  const std::string wrong(64, 'a');
  // A mismatch names both digests, leaves no final file and deletes the partial file.
  TDownloadOutcome mismatch = Get("/files/file.bin", "file.bin", wrong);
  EXPECT_EQ(mismatch.Result, TDownloadResult::Failed);
  EXPECT_NE(mismatch.Reason.find(wrong), std::string::npos);
  EXPECT_NE(mismatch.Reason.find(digest), std::string::npos);
  EXPECT_FALSE(Exists(Final()));
  EXPECT_FALSE(Exists(Final() + ".part"));

  size_t before = Server.Requests().size();
  // A value that is not a digest fails before any request.
  EXPECT_EQ(Get("/files/file.bin", "file.bin", "not-a-digest").Result, TDownloadResult::Failed);
  EXPECT_EQ(Server.Requests().size(), before);
}

TEST_F(Downloader, AServerChosenNameNeverReplacesTheProgramsOwnFiles) {
  const std::string folder = Folder.Path();
  // Files that a server-given name must not overwrite.
  const std::vector<std::string> own = {folder + "QarnAtualizador.Ini", folder + "ARQUIVOS.XML",
                                        folder + "erros_atualizacao.log", folder + "qarn-update"};
  for (const auto& file : own) std::ofstream(file) << "the program's own";
  Download.SetProtectedFiles(own);
  // The folder as a row may spell it: another way to the same files.
  const std::string spelled = Folder.Path() + "./sub/../";
  std::filesystem::create_directories(Folder.Path() + "sub");
  for (const auto& file : own) {
    const std::string name = std::filesystem::path(file).filename().string();
    SCOPED_TRACE(name);
    Download.SetProtocolo(TProtocolo::protHTTP);
    Download.SetDownloadDest(spelled);
    // An empty row name makes the server's name apply.
    Download.SetDownloadNomeArq("");
    Download.SetDownloadUrl(Server.Url("/get/?file=file.bin&name=" + name));
    TDownloadOutcome outcome = Download.StartDownload();
    EXPECT_EQ(outcome.Result, TDownloadResult::Failed);
    EXPECT_EQ(outcome.Reason,
              "Nome de arquivo do servidor recusado: " + name + " é um arquivo do programa");
    EXPECT_EQ(ReadFile(file), "the program's own");
    // No partial file under the protected name was started either.
    EXPECT_FALSE(Exists(file + ".part"));
  }
  // Another name from the server arrives as before.
  EXPECT_EQ(Get("/get/?file=file.bin&name=other.bin", "").Result, TDownloadResult::Completed);
}

// Without SetProtectedFiles, the settings file from GetIniFileName and the running executable are
// refused as server names.
TEST(DownloaderProgramFiles, BeforeAnyIsSetTheRunningProgramAndItsSettingsFileAreProtected) {
  TTestHttpServer server;
  server.AddFile("file.bin", "from the server");
  const std::string settings = GetIniFileName();
  // The settings file may not exist; it must not exist afterward either.
  const bool existed = Exists(settings);
  const std::string before = ReadFile(settings);
  const std::string self = platform::ExecutablePath();
  const std::string selfBytes = ReadFile(self);
  TDownloader download;
  for (const std::string& file : {settings, self}) {
    const std::string name = std::filesystem::path(file).filename().string();
    download.SetProtocolo(TProtocolo::protHTTP);
    download.SetDownloadDest(std::filesystem::path(file).parent_path().string());
    download.SetDownloadUrl(server.Url("/get/?file=file.bin&name=" + name));
    TDownloadOutcome outcome = download.StartDownload();
    EXPECT_EQ(outcome.Result, TDownloadResult::Failed) << name;
  }
  EXPECT_EQ(Exists(settings), existed);
  // Removes a settings file the test itself may have made.
  if (!existed) std::filesystem::remove(settings);  // should the refusal have failed
  EXPECT_EQ(ReadFile(settings), before);
  EXPECT_TRUE(ReadFile(self) == selfBytes);
}

TEST(DownloaderTls, AnHttpsAddressRedirectedToPlainHttpIsRefusedAndTheOtherWayRound) {
  TTempFolder folder;
  TTestHttpServer secure(TTestHttpServer::TScheme::Https);
  TTestHttpServer plain;
  secure.AddFile("file.bin", "over TLS");
  plain.AddFile("file.bin", "in the clear");
  TDownloader download;
  // The secure server's certificate file is made trusted for this downloader.
  download.SetCertificateAuthorities(secure.CertificateFile());
  auto get = [&](const std::string& AUrl, const std::string& AName) {
    download.SetProtocolo(TProtocolo::protHTTP);
    download.SetDownloadDest(folder.Path());
    download.SetDownloadNomeArq(AName);
    download.SetDownloadUrl(AUrl);
    return download.StartDownload();
  };
  // An address on AServer's /away/ that redirects to AUrl, percent-encoded except letters, digits
  // and dots.
  auto away = [](const TTestHttpServer& AServer, const std::string& AUrl) {
    std::string encoded;
    for (unsigned char c : AUrl)
      encoded += std::isalnum(c) || c == '.' ? std::string(1, static_cast<char>(c))
                                             : "%" + std::string(1, "0123456789ABCDEF"[c >> 4]) +
                                                   "0123456789ABCDEF"[c & 15];
    return AServer.Url("/away/?to=" + encoded);
  };
  const std::string toPlain = plain.Url("/files/file.bin");
  const std::string toPlainNamed = plain.Url("/get/?file=file.bin&name=named.bin");
  for (const auto& [url, name] : {std::pair{away(secure, toPlain), "a.bin"},
                                  // the name request of a row without a name is refused too
                                  std::pair{away(secure, toPlainNamed), ""}}) {
    TDownloadOutcome refused = get(url, name);
    EXPECT_EQ(refused.Result, TDownloadResult::Failed) << url;
    // The reason names the plain address redirected to.
    EXPECT_EQ(refused.Reason, "Redirecionamento de HTTPS para HTTP recusado: " +
                                  (*name ? toPlain : toPlainNamed));
  }
  // Neither refusal reached the plain server or left a file.
  EXPECT_TRUE(plain.Requests().empty());
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));

  // The other way, from plain HTTP to HTTPS, is followed.
  TDownloadOutcome upgraded = get(away(plain, secure.Url("/files/file.bin")), "b.bin");
  EXPECT_EQ(upgraded.Result, TDownloadResult::Completed) << upgraded.Reason;
  EXPECT_EQ(ReadFile(folder.Path() + "b.bin"), "over TLS");
}

TEST(DownloaderTls, AServerWhoseCertificateTheSystemDoesNotTrustIsRefused) {
  TTempFolder folder;
  TTestHttpServer server(TTestHttpServer::TScheme::Https);
  server.AddFile("file.bin", "secret program");
  // No certificate authorities are set here, unlike the test above.
  TDownloader download;
  download.SetProtocolo(TProtocolo::protHTTP);
  download.SetDownloadDest(folder.Path());
  download.SetDownloadUrl(server.Url("/files/file.bin"));
  TDownloadOutcome outcome = download.StartDownload();
  EXPECT_EQ(outcome.Result, TDownloadResult::Failed);
  EXPECT_EQ(outcome.Reason, "O certificado de " + server.Url("").substr(8) + " não foi aceito");
  EXPECT_FALSE(Exists(folder.Path() + "file.bin"));
  // The refusal comes before any request reaches the server.
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(Downloader, PauseAndStopFromAnotherThreadReachTheRunningTransfer) {
  // The worker runs the command off the test's thread and calls onDone with the summary and an
  // error text, expected empty.
  TDownloadCommand command(Download);
  TDownloadWorker worker(command);
  TDownloadRow row{"file.bin", Server.Url("/files/file.bin?hold=100000"), Folder.Path(), ""};
  std::mutex mutex;
  std::condition_variable done;
  std::optional<TDownloadSummary> summary;
  auto onDone = [&](const TDownloadSummary& result, const std::string& error) {
    EXPECT_EQ(error, "");
    std::lock_guard<std::mutex> lock(mutex);
    summary = result;
    done.notify_all();
  };
  auto waitForDone = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [&] { return summary.has_value(); });
  };

  // Stop while the server sends nothing: no next block is needed.
  worker.Start({row}, onDone);
  // Waits until the server holds and a progress event has come, so the stop arrives while no data
  // flows.
  Server.WaitUntilHolding();
  Events.WaitForMonitor();
  Download.SetDownloadStatus(stStop);
  waitForDone();
  EXPECT_EQ(summary->FailedCount, 1);
  EXPECT_FALSE(Exists(Final() + ".part"));

  // Pause, then the next block arrives.
  summary.reset();
  Events.Clear();
  worker.Start({row}, onDone);
  Events.WaitForMonitor();
  // The pause is set during the hold; releasing the hold delivers the block on which the transfer
  // acts on it.
  Download.SetDownloadStatus(stPause);
  Server.ReleaseHold();
  waitForDone();
  // A paused row counts as not downloaded in the summary, and its partial file stays.
  EXPECT_EQ(summary->Message, "Download concluído com falhas: 1 arquivo(s) não baixado(s): file.bin.");
  EXPECT_TRUE(Exists(Final() + ".part"));
  EXPECT_FALSE(Exists(Final()));
}

}  // namespace
