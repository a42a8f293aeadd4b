#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "EUpdaterError.h"
#include "Fixtures.h"
#include "TempDatabase.h"
#include "fleet/TReportFolder.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// The user "nobody" of Debian: someone else than whoever runs the tests.
constexpr uid_t kAnotherUser = 65534;

// What a report folder's operation raised; empty when nothing.
std::string ErrorOf(const std::function<void()>& AOperation) {
  try {
    AOperation();
  } catch (const EUpdaterError& error) {
    return error.what();
  }
  return {};
}

bool IsLink(const std::string& APath) {
  return fs::is_symlink(fs::symlink_status(APath));
}

// A folder of the test's with a file outside the report folder that links point at.
class ReportFolder : public ::testing::Test {
 protected:
  ReportFolder() : Report(Folder.Path() + "report/"), Victim(Folder.Path() + "victim.txt") {
    fs::create_directories(Report);
    std::ofstream(Victim) << "the victim's own text";
  }

  TTempFolder Folder;
  std::string Report;
  std::string Victim;
};

TEST_F(ReportFolder, EveryFileIsMadeAnewWhereALinkStood) {
  const std::string absent = Folder.Path() + "elsewhere/created-by-the-run";
  fs::create_directories(Folder.Path() + "elsewhere");
  const struct {
    const char* Label;
    std::string LinkTo;
  } targets[] = {{"to a file", Victim}, {"dangling", absent}};
  const struct {
    const char* Label;
    std::function<void(const TReportFolder&, const std::string&)> Write;
  } ways[] = {
      {"Create", [](const TReportFolder& f, const std::string& n) { f.Create(n).Write("new"); }},
      {"Replace", [](const TReportFolder& f, const std::string& n) { f.Replace(n, "new"); }},
  };
  TReportFolder folder(Report, false);
  for (const auto& target : targets) {
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(way.Label) + ", link " + target.Label);
      const std::string name = std::string(way.Label) + "-" + target.Label + ".log";
      fs::create_symlink(target.LinkTo, Report + name);
      way.Write(folder, name);
      EXPECT_FALSE(IsLink(Report + name));
      EXPECT_EQ(ReadFile(Report + name), "new");
      EXPECT_EQ(ReadFile(Victim), "the victim's own text");
      EXPECT_FALSE(fs::exists(absent));
    }
  }
  // No temporary is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(Report), fs::directory_iterator()), 4);
}

TEST_F(ReportFolder, FilesLandInTheFolderThatWasCheckedEvenWhenItsPathChanges) {
  TReportFolder folder(Report, false);
  const std::string moved = Folder.Path() + "moved";
  fs::rename(Report, moved);
  fs::create_directories(Folder.Path() + "decoy");
  fs::create_symlink(Folder.Path() + "decoy", Folder.Path() + "report");
  folder.Create("a.log").Write("line\n");
  folder.Replace("summary.json", "{}");
  EXPECT_EQ(ReadFile(moved + "/a.log"), "line\n");
  EXPECT_EQ(ReadFile(moved + "/summary.json"), "{}");
  EXPECT_TRUE(fs::is_empty(Folder.Path() + "decoy"));
}

TEST_F(ReportFolder, AJournalThatIsNoPlainFileOfTheUsersOwnIsRefused) {
  const std::string absent = Folder.Path() + "created-by-the-run";
  const struct {
    const char* Label;
    std::function<void(const std::string&)> Plant;
    const char* Message;
  } cases[] = {
      {"link to a file", [&](const std::string& p) { fs::create_symlink(Victim, p); },
       "e um link simbolico"},
      {"dangling link", [&](const std::string& p) { fs::create_symlink(absent, p); },
       "e um link simbolico"},
      {"hard link", [&](const std::string& p) { fs::create_hard_link(Victim, p); },
       "tem outro nome (link fisico)"},
      {"folder", [](const std::string& p) { fs::create_directory(p); }, "nao e um arquivo comum"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    TTempFolder folder;
    c.Plant(folder.Path() + "journal.tsv");
    TReportFolder report(folder.Path(), false);
    bool existed = false;
    EXPECT_NE(ErrorOf([&] { report.OpenForAppend("journal.tsv", existed); }).find(c.Message),
              std::string::npos);
    EXPECT_EQ(ReadFile(Victim), "the victim's own text");
    EXPECT_FALSE(fs::exists(absent));
  }

  // A plain file of the user's own is read and appended to.
  TReportFolder report(Report, false);
  bool existed = true;
  report.OpenForAppend("journal.tsv", existed).Write("one\n");
  EXPECT_FALSE(existed);
  auto again = report.OpenForAppend("journal.tsv", existed);
  EXPECT_TRUE(existed);
  again.Write("two\n");
  EXPECT_EQ(again.ReadAll(), "one\ntwo\n");
}

TEST_F(ReportFolder, AFolderThatIsALinkOrNoFolderIsRefused) {
  fs::create_symlink(Report, Folder.Path() + "link");
  std::ofstream(Folder.Path() + "file") << "x";
  const struct {
    std::string Path;
    const char* Message;
  } cases[] = {
      {Folder.Path() + "link", "e um link simbolico"},
      // A final separator must not make the check follow the link.
      {Folder.Path() + "link/", "e um link simbolico"},
      {Folder.Path() + "file", "nao e uma pasta"},
  };
  for (const auto& c : cases)
    for (bool create : {false, true})
      EXPECT_NE(ErrorOf([&] { TReportFolder(c.Path, create); }).find(
                    "Pasta de relatorio recusada: " + c.Path + ": " + c.Message),
                std::string::npos)
          << c.Path;
  EXPECT_TRUE(fs::is_empty(Report));
  // A missing folder is made, with its parents.
  TReportFolder made(Folder.Path() + "x/y/", true);
  EXPECT_TRUE(fs::is_directory(Folder.Path() + "x/y"));
  EXPECT_EQ(made.Path(), Folder.Path() + "x/y/");
}

TEST_F(ReportFolder, AnotherUsersFolderOrJournalIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const std::string shared = Folder.Path() + "shared";
  fs::create_directories(shared);
  ASSERT_EQ(lchown(shared.c_str(), kAnotherUser, kAnotherUser), 0);
  EXPECT_NE(ErrorOf([&] { TReportFolder(shared, true); }).find("pertence a outro usuario"),
            std::string::npos);

  std::ofstream(Report + "journal.tsv") << "v1\n";
  ASSERT_EQ(lchown((Report + "journal.tsv").c_str(), kAnotherUser, kAnotherUser), 0);
  TReportFolder report(Report, false);
  bool existed = false;
  EXPECT_NE(ErrorOf([&] { report.OpenForAppend("journal.tsv", existed); })
                .find("pertence a outro usuario"),
            std::string::npos);
  EXPECT_EQ(ReadFile(Report + "journal.tsv"), "v1\n");
}

}  // namespace
