/*
 * Tests of "qarn-update changelog" against the test server that TChangeLogServerTest provides,
 * with the connection given through the QARN_CHANGELOG_* environment variables. SetUp copies the
 * server's settings into a scoped environment that every child run inherits, and single tests then
 * change one variable at a time to reach each failure. ChangeLog() wraps every run with a check
 * that neither the real password nor a wrong one appears in any output. The tests expect exit
 * status 0 when text was printed or there was nothing to print, 2 on failures, and output with the
 * server's control characters removed.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "ChangeLogServerFixture.h"
#include "Fixtures.h"
#include "LoopbackSockets.h"
#include "ScopedEnvironment.h"
#include "TempDatabase.h"

using namespace testsupport;

namespace {

// A password the server refuses; the refused-login case uses it, and ChangeLog() checks every run
// for it as well as for the real one.
constexpr const char* kWrongPassword = "Wrong-pw-55aa";

// Runs qarn-update with the caller's environment and its output captured.
TRun QarnUpdate(const std::string& AArguments) {
  // Each run gets a fresh temporary folder as its working directory, which is gone once the
  // function returns after the child has finished.
  TTempFolder folder;
  return RunCaptured(folder.Path(), std::string(QARN_UPDATE_BIN) + " " + AArguments);
}

class ChangeLogCommand : public TChangeLogServerTest {
 protected:
  // The server of this test replaces every built-in value.
  void SetUp() override {
    TChangeLogServerTest::SetUp();
    // When the base fixture skipped, the environment is left untouched.
    if (IsSkipped()) return;
    const TChangeLogSettings settings = Settings();
    FEnvironment.Set("QARN_CHANGELOG_HOST", settings.Host);
    FEnvironment.Set("QARN_CHANGELOG_PORT", std::to_string(settings.Port));
    FEnvironment.Set("QARN_CHANGELOG_DATABASE", settings.Database);
    FEnvironment.Set("QARN_CHANGELOG_USER", settings.User);
    FEnvironment.Set("QARN_CHANGELOG_PASSWORD", settings.Password);
  }

  // Runs "qarn-update changelog" and checks that no password reached its output.
  TRun ChangeLog() {
    TRun run = QarnUpdate("changelog");
    for (const char* password : {kPassword, kWrongPassword}) {
      EXPECT_EQ(run.Out.find(password), std::string::npos) << run.Out;
      EXPECT_EQ(run.Err.find(password), std::string::npos) << run.Err;
    }
    return run;
  }

  TScopedEnvironment FEnvironment;
};

TEST_F(ChangeLogCommand, PrintsTheTextOfTheServerTheEnvironmentNames) {
  // Row 1 is the row the command prints: its CRLF stays as it is, and the output adds a single
  // newline at the end.
  InsertRow(1, "Vers\xC3\xA3o 2\r\nCorre\xC3\xA7\xC3\xA3o");
  TRun run = ChangeLog();
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "Vers\xC3\xA3o 2\r\nCorre\xC3\xA7\xC3\xA3o\n");
  EXPECT_EQ(run.Err, "");
}

// With the fixture's table but no row 1 the command exits 0 and prints nothing.
TEST_F(ChangeLogCommand, NoRowOneOrNoHostPrintsNothing) {
  TRun noRow = ChangeLog();
  EXPECT_EQ(noRow.Status, 0) << noRow.Err;
  EXPECT_EQ(noRow.Out, "");

  // An empty host also exits 0 with no output, but standard error names the variable so the
  // operator sees why.
  FEnvironment.Set("QARN_CHANGELOG_HOST", "");
  TRun noHost = ChangeLog();
  EXPECT_EQ(noHost.Status, 0);
  EXPECT_EQ(noHost.Out, "");
  EXPECT_NE(noHost.Err.find("QARN_CHANGELOG_HOST"), std::string::npos) << noHost.Err;
}

TEST_F(ChangeLogCommand, FailuresExitTwoWithTheirMessage) {
  // TClosedPort provides a port where nothing listens, for the "Can't connect" case.
  TClosedPort closed;
  struct TCase {
    const char* Name;
    const char* Variable;
    std::string Value;
    std::string ErrStart;
  };
  // Each case sets at most one variable on top of the fixture's values; "no table" sets none and
  // relies on the DROP below.
  const TCase cases[] = {
      {"no table", nullptr, "", std::string("Table '") + kDatabase + ".LOGALTERACOES' doesn't exist\n"},
      {"nothing listening", "QARN_CHANGELOG_PORT", std::to_string(closed.Port()),
       "Erro de Conex\xC3\xA3o\nCan't connect"},
      {"refused login", "QARN_CHANGELOG_PASSWORD", kWrongPassword,
       "Erro de Conex\xC3\xA3o\nAccess denied"},
      {"unknown database", "QARN_CHANGELOG_DATABASE", "qarn_nowhere", "Erro de Conex\xC3\xA3o\n"},
      {"a port that is no number", "QARN_CHANGELOG_PORT", "33o6",
       "QARN_CHANGELOG_PORT nao e uma porta valida: 33o6\n"},
  };
  // The table is dropped once for all cases; the cases that fail earlier, at connecting or at
  // reading the port, never get as far as querying it.
  Server().Execute(std::string("DROP TABLE ") + kDatabase + ".LOGALTERACOES");
  for (const auto& item : cases) {
    SCOPED_TRACE(item.Name);
    // A scoped environment per case undoes that case's variable before the next case runs.
    TScopedEnvironment environment;
    if (item.Variable) environment.Set(item.Variable, item.Value);
    TRun run = ChangeLog();
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    // rfind at position 0 checks only that standard error starts with ErrStart, because the
    // server's own message follows it.
    EXPECT_EQ(run.Err.rfind(item.ErrStart, 0), 0u) << run.Err;
  }
}

TEST_F(ChangeLogCommand, ControlCharactersOfTheServerNeverReachTheTerminal) {
  // A new terminal title, a bell, a wiped screen, a lone carriage return that overwrites the
  // line, DEL and a C1 escape (CSI); tabs and line ends stay.
  InsertRow(1,
            "Vers\xC3\xA3o 3\x1b]0;pwned\x07\r\n\x1b[2JLinha\tfim\rX\x7f\xC2\x9B"
            "31m.");
  TRun run = ChangeLog();
  EXPECT_EQ(run.Status, 0) << run.Err;
  // ESC, BEL, the lone CR, DEL and the two-byte C1 sequence are dropped while the printable rest
  // stays: "\x1b]0;pwned\x07\r\n" becomes "]0;pwned\r\n", and "fim\rX" becomes "fimX".
  EXPECT_EQ(run.Out, "Vers\xC3\xA3o 3]0;pwned\r\n[2JLinha\tfimX31m.\n");
}

// A plain test with no server: it checks only the help text and the refusal of an unknown option,
// which leaves standard output empty.
TEST(ChangeLogCommandLine, HelpDescribesTheCommandAndBadOptionsAreRefused) {
  TRun help = QarnUpdate("changelog --help");
  EXPECT_EQ(help.Status, 0);
  EXPECT_NE(help.Out.find("qarn-update changelog"), std::string::npos) << help.Out;
  EXPECT_NE(help.Out.find("QARN_CHANGELOG_PASSWORD"), std::string::npos);

  TRun bad = QarnUpdate("changelog --bogus");
  EXPECT_EQ(bad.Status, 2);
  EXPECT_NE(bad.Err.find("unknown option: --bogus"), std::string::npos) << bad.Err;
  EXPECT_EQ(bad.Out, "");
}

}  // namespace
