// Nothing isql would read otherwise than the server ever reaches isql's input, and what does
// reach it is read by isql exactly as the engine meant it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "EFirebirdError.h"
#include "ScopedEnvironment.h"
#include "TFbTransaction.h"
#include "TempDatabase.h"
#include "UDBStructureUpdater.h"
#include "UpdateRun.h"
#include "apply/IsqlBatch.h"
#include "apply/IsqlSession.h"
#include "platform/Platform.h"
#include "text/TextRules.h"

using namespace testsupport;

namespace {

// The user's routines and their sources, one row each, as a user compares two databases.
std::vector<std::string> Sources(fb::TFbConnection& db) {
  return SelectRows(db,
                    "SELECT TRIM(RDB$PROCEDURE_NAME), RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
                    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 UNION ALL "
                    "SELECT TRIM(RDB$TRIGGER_NAME), RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS "
                    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
}

std::vector<std::string> Sources(const TTempDatabase& db) {
  auto connection = db.Connect();
  return Sources(*connection);
}

TEST(IsqlInput, ANulByteInASourceNeverTurnsItsTextIntoIsqlCommands) {
  // Read by isql, the NUL would end the first line inside the literal 'a', the quote on the
  // second line would close it, and the lines after it would be isql commands.
  const std::string shellMarker = "/tmp/qarn-nul-shell-" + std::to_string(getpid());
  const std::string outputMarker = "/tmp/qarn-nul-output-" + std::to_string(getpid());
  platform::DeleteFileIfExists(shellMarker);
  platform::DeleteFileIfExists(outputMarker);
  const std::string lf = " || ASCII_CHAR(10) || ";
  TTempDatabase master(
      "CREATE TABLE T (ID INTEGER);\n"
      "SET TERM !! ;\n"
      "EXECUTE BLOCK AS BEGIN EXECUTE STATEMENT 'CREATE PROCEDURE P_NUL RETURNS (R VARCHAR(200)) AS BEGIN'" + lf +
      "'R = ''a' || ASCII_CHAR(0) || ''';'" + lf + "'R = '''" + lf + "'^'" + lf + "'SHELL touch " + shellMarker +
      "^'" + lf + "'OUTPUT " + outputMarker + "^'" + lf + "''';'" + lf + "'SUSPEND;'" + lf + "'END'; END!!\n"
      "CREATE PROCEDURE P_AFTER AS BEGIN END!!\n"
      "SET TERM ; !!\n");
  ASSERT_NE(master.QueryText("SELECT POSITION(ASCII_CHAR(0) IN RDB$PROCEDURE_SOURCE) FROM RDB$PROCEDURES "
                             "WHERE RDB$PROCEDURE_NAME = 'P_NUL'"),
            "0");
  TTempDatabase target("CREATE TABLE T (ID INTEGER);");
  TUpdateOutcome outcome = RunStructureUpdate(master, target);
  EXPECT_FALSE(platform::FileExists(shellMarker));
  EXPECT_FALSE(platform::FileExists(outputMarker));
  // The block went to the server through the client library, whole: the procedure is the master's.
  EXPECT_TRUE(outcome.Errors.empty()) << outcome.LogText();
  EXPECT_EQ(Sources(target), Sources(master));
  EXPECT_TRUE(RunStructureUpdate(master, target).UpToDate());
  platform::DeleteFileIfExists(shellMarker);
  platform::DeleteFileIfExists(outputMarker);
}

// Sources that lean on every rule of isql's reader: literals and q-literals holding quotes,
// carets and what looks like isql commands, comments holding quotes, a source whose last line
// is a comment ending in a caret, a carriage return alone, tabs, a literal over several lines.
const char* const kTrickySources =
    "CREATE TABLE T (ID INTEGER, NOME VARCHAR(200));\n"
    "SET TERM !! ;\n"
    "CREATE PROCEDURE P_QUOTES RETURNS (R VARCHAR(200)) AS BEGIN\n"
    "  R = q'{it's ^ SHELL x^}' || Q'[a']' || q'<'>' || q'(x')' || q'!it's!' || 'o''k^';\n"
    "  SUSPEND;\nEND!!\n"
    "CREATE PROCEDURE P_COMMENTS AS BEGIN /* it's ^ */ -- don't ^\n"
    "  EXIT;\nEND -- fim^\n!!\n"
    "CREATE PROCEDURE P_LINES RETURNS (R VARCHAR(200)) AS BEGIN\n"
    "\tR = 'a\n"
    "SET TERM ; ^\n"
    "EXIT\n"
    "b\rc';\n  SUSPEND;\nEND!!\n"
    "CREATE TRIGGER TRG_T FOR T BEFORE INSERT AS BEGIN NEW.NOME = '^' || q'{''}'; END -- ^\n!!\n"
    "SET TERM ; !!\n";

TEST(IsqlInput, IsqlReadsEveryBlockExactlyAsTheEngineSentIt) {
  // Each block on its own through a session: isql's echo of what it read is the block.
  TTempDatabase master(kTrickySources);
  std::vector<std::string> blocks;
  {
    auto connection = master.Connect();
    for (const auto& row : SelectRows(*connection,
                                      "SELECT 'CREATE OR ALTER PROCEDURE ' || TRIM(RDB$PROCEDURE_NAME) || "
                                      "IIF(RDB$PROCEDURE_NAME = 'P_COMMENTS', '', ' RETURNS (R VARCHAR(200))') "
                                      "|| ' AS ' || RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES ORDER BY 1"))
      blocks.push_back(row);
    for (const auto& row : SelectRows(*connection, "SELECT RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE "
                                                   "RDB$TRIGGER_NAME = 'TRG_T'"))
      blocks.push_back("CREATE OR ALTER TRIGGER TRG_T FOR T ACTIVE BEFORE INSERT POSITION 0 " + row);
  }
  ASSERT_EQ(blocks.size(), 4u);
  for (const auto& block : blocks) EXPECT_EQ(IsqlMisreading(block), "") << block;
  TTempFolder folder;
  TTempDatabase target("CREATE TABLE T (ID INTEGER, NOME VARCHAR(200));");
  TIsqlSession session("isql-fb", target.Path(), TIsqlLogin::FromEnvironment(), folder.Path(), blocks);
  ASSERT_TRUE(session.Ready()) << session.Problem();
  for (const auto& block : blocks) {
    TIsqlReply reply = session.Run(block);
    EXPECT_TRUE(reply.EchoedAsSent) << block;
    std::string messages;
    for (const auto& message : reply.Messages) messages += message + "\n";
    EXPECT_FALSE(reply.Failed()) << block << "\n" << messages;
  }
  EXPECT_FALSE(session.Commit().Failed());
  EXPECT_EQ(session.Finish().ExitCode, 0);
  EXPECT_EQ(Sources(target), Sources(master));
}

TEST(IsqlInput, TrickySourcesConvergeThroughAWholeUpdate) {
  TTempDatabase master(kTrickySources);
  TTempDatabase target("CREATE TABLE T (ID INTEGER, NOME VARCHAR(200));");
  TUpdateOutcome first = RunStructureUpdate(master, target);
  EXPECT_TRUE(first.Errors.empty()) << first.LogText();
  EXPECT_EQ(Sources(target), Sources(master));
  EXPECT_EQ(ComparableSchema(target.Path()), ComparableSchema(master.Path()));
  TUpdateOutcome second = RunStructureUpdate(master, target);
  EXPECT_TRUE(second.UpToDate()) << second.LogText();
}

// A master whose routines the given statements make through the client library, with bytes no
// script text would keep: one update gives the target the same sources, a second finds nothing.
void ExpectSourcesArriveByteForByte(const std::vector<std::string>& AStatements) {
  TTempDatabase master("CREATE TABLE T (ID INTEGER);");
  {
    auto m = master.Connect();
    fb::TFbTransaction transaction;
    transaction.SetDefaultDatabase(m.get());
    transaction.StartTransaction();
    for (const auto& statement : AStatements) transaction.ExecuteImmediate(statement);
    transaction.Commit();
  }
  TTempDatabase target("CREATE TABLE T (ID INTEGER);");
  TUpdateOutcome first = RunStructureUpdate(master, target);
  EXPECT_TRUE(first.Errors.empty()) << first.LogText();
  EXPECT_EQ(Sources(target), Sources(master));
  TUpdateOutcome second = RunStructureUpdate(master, target);
  EXPECT_TRUE(second.UpToDate()) << second.LogText();
}

TEST(IsqlInput, SourcesWrittenWithWindowsLineEndsArriveByteForByte) {
  // A tool on Windows stores CR LF at the end of every line of a source; isql would drop them.
  ExpectSourcesArriveByteForByte(
      {"CREATE PROCEDURE P_WIN RETURNS (R VARCHAR(20)) AS\r\nBEGIN\r\n  R = 'a\r\nb';\r\n  SUSPEND;\r\nEND",
       "CREATE TRIGGER TRG_WIN FOR T BEFORE INSERT AS\r\nBEGIN\r\n  NEW.ID = 1;\r\nEND"});
}

TEST(IsqlInput, ASourceLineOpeningWithAByteOrderMarkIsEchoedWhole) {
  // U+FEFF pasted at the start of a line, in a comment and in a literal: isql echoes it as it
  // read it, and the echo must still be taken for the block sent.
  const std::string bom = "\xEF\xBB\xBF";
  ExpectSourcesArriveByteForByte({"CREATE PROCEDURE P_BOM RETURNS (R VARCHAR(20)) AS\nBEGIN\n  /*\n" +
                                  bom + "nota */\n  R = 'a\n" + bom + "b';\n  SUSPEND;\nEND"});
}

TEST(IsqlInput, WhatIsqlWouldReadOtherwiseIsToldApart) {
  const struct {
    const char* Name;
    std::string Block;
    bool Misread;
  } cases[] = {
      {"plain", "CREATE PROCEDURE P AS BEGIN END", false},
      {"a NUL byte", std::string("CREATE PROCEDURE P AS BEGIN X = 'a\0b'; END", 42), true},
      {"CR LF inside a literal", "CREATE PROCEDURE P AS BEGIN X = 'a\r\nb'; END", true},
      {"CR LF inside a delimited identifier", "CREATE PROCEDURE P AS BEGIN \"a\r\nb\" = 1; END", true},
      {"CR LF between lines of code", "CREATE PROCEDURE P AS\r\nBEGIN\r\n  EXIT; -- x\r\nEND", true},
      {"a lone CR inside a literal", "CREATE PROCEDURE P AS BEGIN X = 'a\rb'; END", false},
      {"a lone CR ending a line comment", "CREATE PROCEDURE P AS BEGIN -- x\r X = 'a\nb'; END", true},
      {"a lone CR inside a block comment", "CREATE PROCEDURE P AS BEGIN /* x\r */ X = 'a\nb'; END", false},
      {"a literal left open", "CREATE VIEW V AS SELECT 'it''s FROM T", true},
      {"a q-literal left open", "CREATE VIEW V AS SELECT q'{it's} FROM T", true},
      {"a block comment left open", "CREATE VIEW V AS SELECT 1 FROM T /* x", true},
      {"a line comment at the end", "CREATE VIEW V AS SELECT 1 FROM T -- x^", false},
  };
  for (const auto& c : cases) EXPECT_EQ(!IsqlMisreading(c.Block).empty(), c.Misread) << c.Name;
}

TEST(IsqlInput, AnEchoThatIsNotTheBlockOrNoProofThatItRanIsAFailure) {
  const std::string sent = "CREATE PROCEDURE P AS BEGIN\r\n  X = 'a';\r\nEND\n^T^";
  const std::string proof = IsqlProofTerminator("^T^", 7);
  ASSERT_EQ(proof, "^T.7^");
  // What isql prints after the statement when it ran it: the proof commands' echo and the
  // settings it lists under the proof terminator.
  const std::vector<std::string> ran = {"SET TERM ^T.7^ ^T^", "SET^T.7^", "Echo commands:           ON",
                                        "Terminator:              ^T.7^", "SET TERM ^T^ ^T.7^"};
  auto reply = [&](std::vector<std::string> AEcho, const std::vector<std::string>& AAfter) {
    AEcho.insert(AEcho.end(), AAfter.begin(), AAfter.end());
    return ReadIsqlReply(AEcho, sent, "^T^", proof);
  };
  // isql drops the carriage returns before each line feed when it echoes.
  TIsqlReply same = reply({"CREATE PROCEDURE P AS BEGIN", "  X = 'a';", "END", "^T^"}, ran);
  EXPECT_TRUE(same.Trusted());
  EXPECT_FALSE(same.Failed());
  EXPECT_TRUE(same.Messages.empty());
  TIsqlReply refused = reply({"CREATE PROCEDURE P AS BEGIN", "  X = 'a';", "END", "^T^", "Statement failed, SQLSTATE = 42000"}, ran);
  EXPECT_TRUE(refused.Trusted());
  EXPECT_TRUE(refused.Failed());
  EXPECT_EQ(refused.Messages, (std::vector<std::string>{"Statement failed, SQLSTATE = 42000"}));
  TIsqlReply cut = reply({"CREATE PROCEDURE P AS BEGIN", "  X = 'a", "END", "^T^"}, ran);
  EXPECT_FALSE(cut.EchoedAsSent);
  EXPECT_TRUE(cut.Failed());
  EXPECT_NE(IsqlFailureText({cut}, sent).find("o isql leu o bloco de outra forma"), std::string::npos);
  // The echo alone: isql read the terminator and the commands after it into the statement.
  TIsqlReply swallowed = reply({"CREATE PROCEDURE P AS BEGIN", "  X = 'a';", "END", "^T^"},
                               {"SET TERM ^T.7^ ^T^", "SET^T.7^", "SET TERM ^T^ ^T.7^"});
  EXPECT_TRUE(swallowed.EchoedAsSent);
  EXPECT_FALSE(swallowed.Proven);
  EXPECT_TRUE(swallowed.Failed());
  // Another statement's proof proves nothing of this one.
  std::vector<std::string> other = ran;
  other[3] = "Terminator:              ^T.6^";
  EXPECT_FALSE(reply({"CREATE PROCEDURE P AS BEGIN", "  X = 'a';", "END", "^T^"}, other).Proven);
}

TEST(IsqlInput, ALoneCarriageReturnInACommentKeepsNoBlockFromTheTarget) {
  // isql would read the terminator after P_A_CR, the blocks after it and the commit into a
  // literal; with a later "-- it's fine" the quote would close it there.
  TTempDatabase master(
      "SET TERM ^ ;\n"
      "EXECUTE BLOCK AS BEGIN EXECUTE STATEMENT 'CREATE PROCEDURE P_A_CR RETURNS (V VARCHAR(10)) AS "
      "BEGIN -- x' || ASCII_CHAR(13) || ' V = ''a' || ASCII_CHAR(10) || 'b''; SUSPEND; END'; END^\n"
      "CREATE PROCEDURE P_B AS BEGIN END^\n"
      "CREATE PROCEDURE P_C AS BEGIN END^\n"
      "CREATE PROCEDURE P_D AS BEGIN -- it's fine\nEND^\n"
      "CREATE TRIGGER TRG_CONNECT ON CONNECT AS BEGIN END^\n"
      "SET TERM ; ^\n");
  TTempDatabase target("");
  TUpdateOutcome first = RunStructureUpdate(master, target);
  EXPECT_TRUE(first.Errors.empty()) << first.LogText();
  EXPECT_EQ(Sources(target), Sources(master));
  EXPECT_TRUE(RunStructureUpdate(master, target).UpToDate());
}

TEST(IsqlInput, TheProofShowsWhatTheEchoCannot) {
  // A lone CR ends the comment for the server, not for isql: isql takes the quote on the next
  // line as opening a literal and reads the terminator, and all after it, into the statement.
  // Its echo still repeats the block line by line; only the proof is missing.
  const std::string block = "CREATE PROCEDURE P_A_CR RETURNS (V VARCHAR(10)) AS BEGIN -- x\r V = 'a\nb'; SUSPEND; END";
  TTempFolder folder;
  TTempDatabase target("");
  TIsqlSession session("isql-fb", target.Path(), TIsqlLogin::FromEnvironment(), folder.Path(), {block});
  ASSERT_TRUE(session.Ready()) << session.Problem();
  TIsqlReply reply = session.Run(block);
  EXPECT_TRUE(reply.EchoedAsSent);
  EXPECT_FALSE(reply.Proven);
  EXPECT_TRUE(reply.Failed());
}

}  // namespace

namespace {

// Updates a copy of an empty database at a path with an accent from a master with one
// procedure: true when the engine opened the path, isql opened it too (the procedure is a
// block it runs) and a second comparison finds nothing left; what went wrong goes to stderr.
bool UpdateTargetAtAnAccentedPath() {
  TTempDatabase master("CREATE TABLE T (ID INTEGER);\nSET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN END^\nSET TERM ; ^\n");
  TTempDatabase empty("");
  TTempFolder folder;
  const std::string path = folder.Path() + "alvo-\xC3\xA7.fdb";
  std::filesystem::copy_file(empty.Path(), path);
  auto m = master.Connect();
  fb::TFbConnection target;
  target.SetDatabaseName(path);
  target.Params() = {"user_name=SYSDBA", "password=", "lc_ctype=UTF8"};
  try {
    target.Open();
  } catch (const fb::EFirebirdError& error) {
    // The fault this checks for: reported, and the run ends here.
    std::fprintf(stderr, "target not opened: %s\n", error.what());
    return false;
  }
  TDBStructureUpdater engine(m.get(), &target);
  engine.SetExecutableFolder(folder.Path());
  engine.ExecutarAtualizacaoCompleta();
  bool ok = true;
  for (int i = 0; i < engine.ErrorsList().Count(); ++i) {
    std::fprintf(stderr, "%s\n", engine.ErrorsList().Get(i).c_str());
    ok = false;
  }
  if (SelectRows(target, "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'P'") !=
      std::vector<std::string>{"1"}) {
    std::fprintf(stderr, "procedure P not created\n");
    ok = false;
  }
  TStringList script;
  engine.BuildScript(&script);
  for (int i = 0; i < script.Count(); ++i) {
    std::fprintf(stderr, "left to do: %s\n", script.Get(i).c_str());
    ok = false;
  }
  return ok;
}

TEST(IsqlInput, APathWithAccentsOpensUnderAnyLocaleForTheEngineAndForIsql) {
  // The client library settles how it reads file names when first used, so each locale gets a
  // process of its own, started afresh with that locale in its environment.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char* locale : {"C", "POSIX", "C.UTF-8"}) {
    SCOPED_TRACE(locale);
    TScopedEnvironment environment;
    environment.Set("LC_ALL", locale);
    environment.Set("LANG", locale);
    EXPECT_EXIT(std::exit(UpdateTargetAtAnAccentedPath() ? 0 : 1), testing::ExitedWithCode(0), "");
  }
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace

namespace {

TEST(IsqlInput, AnEmbeddedTargetWithALingerIsHandedToIsqlAllTheSame) {
  // A linger would keep the file open in this process after the engine lets it go, and isql
  // could not open it.
  TTempDatabase master("SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN END^\nSET TERM ; ^\n");
  TTempDatabase target("ALTER DATABASE SET LINGER TO 60;");
  ASSERT_EQ(target.QueryText("SELECT RDB$LINGER FROM RDB$DATABASE"), "60");
  TUpdateOutcome outcome = RunStructureUpdate(master, target);
  EXPECT_TRUE(outcome.Errors.empty()) << outcome.LogText();
  EXPECT_EQ(target.QueryText("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'P'"), "1");
}

}  // namespace
