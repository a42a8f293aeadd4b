// The database's linger reaches the target. Through a server: an embedded database with a
// linger stays open in the process that last used it, where isql and the tests' next look
// at it would find it locked.

#include <gtest/gtest.h>

#include "PrivateServerTest.h"
#include "TempDatabase.h"
#include "UDBStructureUpdater.h"

using namespace testsupport;

namespace {

constexpr char kPassword[] = "qarn-settings-test";

class DatabaseSettings : public TPrivateServerTest<kPassword> {
 protected:
  // Updates the target from the master, both through the server; returns the script.
  static std::vector<std::string> Update(const TTempDatabase& AMaster,
                                         const TTempDatabase& ATarget) {
    fb::TFbConnection master, target;
    Server->Open(master, AMaster.Path());
    Server->Open(target, ATarget.Path());
    TTempFolder folder;
    TDBStructureUpdater engine(&master, &target);
    engine.SetExecutableFolder(folder.Path());
    engine.SetIsqlLogin({"SYSDBA", kPassword});
    TStringList script;
    engine.BuildScript(&script);
    engine.ExecuteScript(&script);
    EXPECT_EQ(engine.ErrorsList().Count(), 0);
    return script.Items();
  }

  static std::string Linger(const TTempDatabase& ADatabase) {
    fb::TFbConnection connection;
    Server->Open(connection, ADatabase.Path(), false);
    return SelectRows(connection, "SELECT COALESCE(RDB$LINGER, 0) FROM RDB$DATABASE").at(0);
  }
};

TEST_F(DatabaseSettings, TheLingerIsSetAndDropped) {
  TTempDatabase lingering("ALTER DATABASE SET LINGER TO 30;");
  TTempDatabase plain("");
  TTempDatabase target("");
  EXPECT_EQ(Update(lingering, target),
            (std::vector<std::string>{"ALTER DATABASE SET LINGER TO 30;", ""}));
  EXPECT_EQ(Linger(target), "30");
  EXPECT_TRUE(Update(lingering, target).empty());
  EXPECT_EQ(Update(plain, target), (std::vector<std::string>{"ALTER DATABASE DROP LINGER;", ""}));
  EXPECT_EQ(Linger(target), "0");
}

}  // namespace
