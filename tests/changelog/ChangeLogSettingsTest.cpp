/*
 * Tests how TChangeLogSettings::WithEnvironment lays the QARN_CHANGELOG_ variables over built-in
 * settings and rejects bad port and TLS values. It also checks that a reader given an empty host
 * neither connects nor reads. Every case sets up its own TScopedEnvironment and first unsets all
 * six variables, so values from the surrounding environment cannot leak in.
 */
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "EChangeLogError.h"
#include "LoopbackSockets.h"
#include "ScopedEnvironment.h"
#include "TChangeLogReader.h"
#include "TChangeLogSettings.h"

using namespace testsupport;

namespace {

// Each case unsets all of these before setting its own.
const char* const kVariables[] = {"QARN_CHANGELOG_HOST",     "QARN_CHANGELOG_PORT",
                                  "QARN_CHANGELOG_DATABASE", "QARN_CHANGELOG_USER",
                                  "QARN_CHANGELOG_PASSWORD", "QARN_CHANGELOG_REQUIRE_TLS"};

TChangeLogSettings BuiltInForTest() {
  // RequireTls is left at its default, which only the "TLS required" case expects to be turned on.
  return {"build.example", 3307, "builddb", "builduser", "buildpw"};
}

// Comparing field by field makes a failure name the field that differs.
void ExpectSettings(const TChangeLogSettings& AActual, const TChangeLogSettings& AExpected) {
  EXPECT_EQ(AActual.Host, AExpected.Host);
  EXPECT_EQ(AActual.Port, AExpected.Port);
  EXPECT_EQ(AActual.Database, AExpected.Database);
  EXPECT_EQ(AActual.User, AExpected.User);
  EXPECT_EQ(AActual.Password, AExpected.Password);
  EXPECT_EQ(AActual.RequireTls, AExpected.RequireTls);
}

TEST(ChangeLogSettings, EachSetVariableReplacesItsBuiltInValue) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<const char*, const char*>> Environment;
    TChangeLogSettings Expected;
  };
  // A variable set to an empty string still replaces its value: an empty host stays empty and
  // turns the read off, and an empty port gives 0, the default port.
  const TCase cases[] = {
      {"nothing set keeps the built-in values", {}, BuiltInForTest()},
      {"all set",
       {{"QARN_CHANGELOG_HOST", "10.1.2.3"},
        {"QARN_CHANGELOG_PORT", "3310"},
        {"QARN_CHANGELOG_DATABASE", "db"},
        {"QARN_CHANGELOG_USER", "u"},
        {"QARN_CHANGELOG_PASSWORD", "p w"}},
       {"10.1.2.3", 3310, "db", "u", "p w"}},
      {"only the password",
       {{"QARN_CHANGELOG_PASSWORD", "other"}},
       {"build.example", 3307, "builddb", "builduser", "other"}},
      {"an empty host turns the read off",
       {{"QARN_CHANGELOG_HOST", ""}},
       {"", 3307, "builddb", "builduser", "buildpw"}},
      {"an empty port is the default port",
       {{"QARN_CHANGELOG_PORT", ""}},
       {"build.example", 0, "builddb", "builduser", "buildpw"}},
      {"the highest port",
       {{"QARN_CHANGELOG_PORT", "65535"}},
       {"build.example", 65535, "builddb", "builduser", "buildpw"}},
      {"TLS required",
       {{"QARN_CHANGELOG_REQUIRE_TLS", "1"}},
       {"build.example", 3307, "builddb", "builduser", "buildpw", true}},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.Name);
    TScopedEnvironment environment;
    // Passing std::nullopt unsets the variable, which differs from setting it to an empty string.
    for (const char* variable : kVariables) environment.Set(variable, std::nullopt);
    for (const auto& [name, value] : item.Environment) environment.Set(name, value);
    ExpectSettings(TChangeLogSettings::WithEnvironment(BuiltInForTest()), item.Expected);
  }
}

// "0" turns off even a built-in true; any value other than "0" or "1", including an empty one or
// "1" with a leading space, is rejected with the value echoed in the message.
TEST(ChangeLogSettings, ARequireTlsThatIsNeitherZeroNorOneIsAnError) {
  TChangeLogSettings required = BuiltInForTest();
  required.RequireTls = true;
  TScopedEnvironment environment;
  environment.Set("QARN_CHANGELOG_REQUIRE_TLS", "0");
  EXPECT_FALSE(TChangeLogSettings::WithEnvironment(required).RequireTls);
  for (const char* value : {"", "yes", "true", "2", " 1"}) {
    SCOPED_TRACE(value);
    environment.Set("QARN_CHANGELOG_REQUIRE_TLS", value);
    try {
      TChangeLogSettings::WithEnvironment(required);
      ADD_FAILURE() << "accepted";
    } catch (const EChangeLogError& error) {
      EXPECT_EQ(std::string(error.what()),
                std::string("QARN_CHANGELOG_REQUIRE_TLS nao e 0 nem 1: ") + value);
    }
  }
}

TEST(ChangeLogSettings, APortThatIsNoPortNumberIsAnError) {
  // Only plain decimal digits in range are accepted: no sign, surrounding spaces or hex prefix,
  // and nothing above 65535, which the first test accepts.
  for (const char* port : {"abc", "-1", "65536", "123456", " 80", "80 ", "0x50"}) {
    SCOPED_TRACE(port);
    // The environment is scoped inside the loop, so each value is undone before the next case.
    TScopedEnvironment environment;
    environment.Set("QARN_CHANGELOG_PORT", port);
    try {
      TChangeLogSettings::WithEnvironment(BuiltInForTest());
      ADD_FAILURE() << "accepted";
    } catch (const EChangeLogError& error) {
      EXPECT_EQ(std::string(error.what()),
                std::string("QARN_CHANGELOG_PORT nao e uma porta valida: ") + port);
    }
  }
}

TEST(ChangeLogReader, NoHostReadsNothingAndConnectsNowhere) {
  // Were the empty host taken for "localhost", this port would refuse the connection.
  TClosedPort closed;
  TChangeLogSettings settings = BuiltInForTest();
  settings.Host = "";
  settings.Port = closed.Port();
  TChangeLogReader reader;
  EXPECT_EQ(reader.Read(settings), "");
  EXPECT_FALSE(reader.IsConnected());
}

}  // namespace
