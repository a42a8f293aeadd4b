/*
 * Unit tests for the backup helpers that need no update run. They cover turning a database name
 * into its service-manager address, picking the backup folder, naming backup and kept files,
 * refusing a folder that is short of space, reading the backup record and loading the backup
 * settings. Most tests walk a table of cases and tag each failed expectation with that case's
 * input, so a failure names the row that broke.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Fixtures.h"
#include "TFbService.h"
#include "TempDatabase.h"
#include "backup/BackupFiles.h"
#include "backup/BackupRecord.h"
#include "backup/TDatabaseBackup.h"
#include "platform/Platform.h"
#include "settings/BackupSettings.h"
#include "settings/TSettings.h"

using namespace testsupport;

namespace {

// Each row gives a database name, the service-manager name it should be reached through, the path
// as the server sees it, and whether the database is remote. A local path keeps plain service_mgr,
// while a host, host/port, inet URL or UNC prefix carries over into the service name.
TEST(ServiceAddress, EachFormOfDatabaseNameReachesItsServiceManager) {
  const struct {
    const char* Name;
    const char* Service;
    const char* Path;
    bool OnServer;
  } cases[] = {
      {"/dados/loja.fdb", "service_mgr", "/dados/loja.fdb", false},
      {"C:\\dados\\loja.fdb", "service_mgr", "C:\\dados\\loja.fdb", false},
      {"srv:/dados/loja.fdb", "srv:service_mgr", "/dados/loja.fdb", true},
      {"srv/3051:/dados/loja.fdb", "srv/3051:service_mgr", "/dados/loja.fdb", true},
      {"srv:C:\\dados\\loja.fdb", "srv:service_mgr", "C:\\dados\\loja.fdb", true},
      {"srv:loja", "srv:service_mgr", "loja", true},
      {"inet://srv:3051//dados/loja.fdb", "inet://srv:3051/service_mgr", "/dados/loja.fdb", true},
      {"\\\\srv\\dados\\loja.fdb", "\\\\srv\\service_mgr", "dados\\loja.fdb", true},
  };
  for (const auto& c : cases) {
    const fb::TServiceAddress address = fb::ServiceAddressOf(c.Name);
    EXPECT_EQ(address.ServiceName, c.Service) << c.Name;
    EXPECT_EQ(address.DatabasePath, c.Path) << c.Name;
    EXPECT_EQ(address.OnServer, c.OnServer) << c.Name;
  }
}

TEST(BackupFiles, TheFolderIsTheConfiguredOneOrTheDefaultOfItsSide) {
  const std::string data = "/var/qarn/";
  // The local default is the data folder's backups/ subfolder, and a relative configured folder is
  // taken from the current directory; each result ends in one separator.
  auto folder = [&](const char* ADatabase, const char* AConfigured) {
    return BackupFolderFor(fb::ServiceAddressOf(ADatabase), AConfigured, data);
  };
  EXPECT_EQ(folder("/dados/loja.fdb", ""), "/var/qarn/backups/");
  EXPECT_EQ(folder("/dados/loja.fdb", "/bk"), "/bk/");
  EXPECT_EQ(folder("/dados/loja.fdb", "bk/"),
            (std::filesystem::current_path() / "bk").string() + "/");
  // A server writes on its own disk: beside the database unless told, in its own path style.
  EXPECT_EQ(folder("srv:/dados/loja.fdb", ""), "/dados/");
  EXPECT_EQ(folder("srv:C:\\dados\\loja.fdb", ""), "C:\\dados\\");
  EXPECT_EQ(folder("srv:/dados/loja.fdb", "/bk"), "/bk/");
  EXPECT_EQ(folder("srv:C:\\dados\\loja.fdb", "D:\\bk"), "D:\\bk\\");
  // A bare alias has no folder to stand beside, so a remote database named this way needs a
  // configured folder, or the call throws.
  EXPECT_THROW(folder("srv:loja", ""), EBackupError);
  EXPECT_EQ(folder("srv:loja", "/bk/"), "/bk/");
}

TEST(BackupFiles, NamesCarryTheDatabaseAndTheMoment) {
  // The name is the file's stem. Spaces, ':' and '*' become '_', case and UTF-8 letters are kept,
  // a name that is all extension stays whole, and an empty name falls back to banco.
  EXPECT_EQ(BackupNameOf("/dados/loja.fdb"), "loja");
  EXPECT_EQ(BackupNameOf("C:\\dados\\Loja Centro.FDB"), "Loja_Centro");
  EXPECT_EQ(BackupNameOf("/dados/conta\xC3\xA7\xC3\xA3o.fdb"), "conta\xC3\xA7\xC3\xA3o");
  EXPECT_EQ(BackupNameOf("/dados/.fdb"), ".fdb");
  EXPECT_EQ(BackupNameOf("alias:*"), "alias__");
  EXPECT_EQ(BackupNameOf(""), "banco");

  std::tm local{};
  local.tm_year = 2025 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 1;
  local.tm_hour = 14;
  local.tm_min = 5;
  local.tm_sec = 9;
  // tm_mon is zero-based and tm_year counts from 1900, so this is 1 March 2025 at 14:05:09 local
  // time; tm_isdst -1 lets mktime decide daylight saving, so the stamp reads back as written.
  local.tm_isdst = -1;
  const std::time_t moment = std::mktime(&local);
  EXPECT_EQ(BackupFileName("loja", moment), "loja-20250301-140509.fbk");
  EXPECT_EQ(BackupFileName("loja", moment, 3), "loja-20250301-140509-3.fbk");
  EXPECT_EQ(KeptDatabaseName("/dados/loja.fdb", moment, ".fdb"),
            "/dados/loja-antes-da-restauracao-20250301-140509.fdb");
  // The dot in the folder name is not taken for an extension: a name without one simply gets the
  // given extension after the stamp.
  EXPECT_EQ(KeptDatabaseName("/da.dos/loja", moment, ".fbk"),
            "/da.dos/loja-antes-da-restauracao-20250301-140509.fbk");
  EXPECT_EQ(RecordTime(moment), "2025-03-01 14:05:09");
}

TEST(BackupFiles, AFolderWithoutTheDatabasesSizeFreeIsRefused) {
  TTempFolder folder;
  const auto free = std::filesystem::space(folder.Path()).available;
  EXPECT_NO_THROW(CheckFreeSpace(folder.Path(), free / 2));
  try {
    // Asking for a tebibyte (1 << 40 bytes) more than is free must be refused; rfind at position 0
    // checks that the message starts with the prefix and the folder.
    CheckFreeSpace(folder.Path(), free + (std::uintmax_t{1} << 40));
    ADD_FAILURE() << "no room, no refusal";
  } catch (const EBackupError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("espaco livre insuficiente em " + folder.Path(), 0), 0u)
        << error.what();
  }
}

TEST(BackupRecord, FindsADatabasesBackupsUnderAnyOfItsNames) {
  TTempFolder folder;
  const TBackupRecord record = TBackupRecord::In(folder.Path());
  const std::string db = folder.Path() + "loja.fdb";
  std::ofstream(db) << "x";  // names resolve to the same file only when it exists
  record.Add({1000, db, "/bk/loja-1.fbk"});
  record.Add({2000, folder.Path() + "outra.fdb", "/bk/outra-1.fbk"});
  // With localhost: in front, the same file still counts as the same database.
  record.Add({3000, "localhost:" + db, "/bk/loja-2.fbk"});
  // Lines someone else wrote or left half-written are skipped.
  platform::AppendToFile(record.FileName(), "not a record\r\n2025-01-01 00:00:00\tonly two\r\n");
  record.Add({4000, db, "/bk/loja-3.fbk"});

  const auto entries = record.Of(db);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].File, "/bk/loja-1.fbk");
  EXPECT_EQ(entries[1].File, "/bk/loja-2.fbk");
  EXPECT_EQ(entries[2].File, "/bk/loja-3.fbk");
  EXPECT_EQ(entries[2].Time, 4000);
  // A record in a folder that does not exist reads as empty instead of failing.
  EXPECT_TRUE(TBackupRecord::In(folder.Path() + "none/").Of(db).empty());
  // A name that could not be read back as written is refused, and nothing is added.
  EXPECT_THROW(record.Add({5000, db, "/bk/a\tb.fbk"}), EUpdaterError);
  EXPECT_EQ(record.Of(db).size(), 3u);
}

TEST(BackupSettings, TheSectionGivesFolderKeepAndTheWindowsCheckbox) {
  TTempFolder folder;
  // An empty file gives no folder and Keep 5. Section and key names match regardless of case and
  // the value is trimmed; a negative, non-numeric or partly numeric Keep falls back to 5, while 0
  // is kept.
  const struct {
    const char* Text;
    const char* Folder;
    int Keep;
  } cases[] = {
      {"", "", 5},
      {"[Backup]\nFolder=/bk\nKeep=3\n", "/bk", 3},
      {"[backup]\nkeep= 0 \n", "", 0},
      {"[Backup]\nKeep=-1\n", "", 5},
      {"[Backup]\nKeep=three\n", "", 5},
      {"[Backup]\nKeep=2x\n", "", 5},
  };
  for (const auto& c : cases) {
    const std::string ini = folder.Path() + "s.ini";
    std::ofstream(ini, std::ios::trunc) << c.Text;
    const TBackupOptions options = LoadBackupOptions(ini);
    EXPECT_EQ(options.Folder, c.Folder) << c.Text;
    EXPECT_EQ(options.Keep, c.Keep) << c.Text;
  }
  const std::string ini = folder.Path() + "window.ini";
  // The file does not exist yet, so this reads the default, which is true.
  EXPECT_TRUE(TSettings::Load(ini).BackupBeforeUpdate);
  TSettings settings;
  settings.BackupBeforeUpdate = false;
  settings.Save(ini);
  EXPECT_FALSE(TSettings::Load(ini).BackupBeforeUpdate);
  // Saving writes the flag as BeforeUpdate=0 under [Backup], with CRLF line ends.
  EXPECT_NE(ReadFile(ini).find("[Backup]\r\nBeforeUpdate=0\r\n"), std::string::npos) << ReadFile(ini);
}

}  // namespace
