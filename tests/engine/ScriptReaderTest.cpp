/*
 * Checks TScriptReader, which is fed a script one line at a time through ReadLine and then Finish,
 * and reports through three callbacks: each complete statement with its terminator removed, each
 * PSQL block found between the BEGIN and END PSQL markers, and each piece of text it gives up on,
 * with a reason. The later tests write statements and blocks with AddStatement and AddPsqlBlock
 * and read the result back, so writer and reader are held to one format. ReadAll is the shared
 * driver, collecting what the callbacks report for comparison.
 */
#include <gtest/gtest.h>

#include "script/ScriptReader.h"
#include "script/ScriptWriter.h"

namespace {

using Lines = std::vector<std::string>;

// What the reader reported, in report order; statements and blocks are kept apart, so their order
// relative to each other is not checked.
struct TRead {
  Lines Statements;
  Lines Blocks;
};

// Finish is called after the last line so that text still pending at the end is settled; a null
// lost drops those reports, for tests that check only the output.
TRead ReadAll(const Lines& script, Lines* lost = nullptr) {
  TRead result;
  TScriptReader reader([&](const std::string& s) { result.Statements.push_back(s); },
                       [&](const std::string& reason, const std::string& text) {
                         // Reason and text are joined as reason, colon, text, the form the
                         // lost-text tables expect.
                         if (lost) lost->push_back(reason + ": " + text);
                       },
                       [&](const std::string& b) { result.Blocks.push_back(b); });
  for (const auto& line : script) reader.ReadLine(line);
  reader.Finish();
  return result;
}

// Name labels the failure, Script is the input lines, and Statements and Blocks are the full
// expected outputs, empty when nothing of that kind is reported.
struct TCase {
  const char* Name;
  Lines Script;
  Lines Statements;
  Lines Blocks;
};

// The cases fix how lines join: trimmed lines meet with one space, as in CREATE TABLE T ( ID
// INTEGER NOT NULL, NAME VARCHAR(10) ), except after a line comment or inside a literal, where a
// newline is kept along with the literal's blanks. A semicolon outside literals, comments and
// quoted names ends the statement with its whole line, so A INTEGER; B INTEGER, closes the first
// statement and C INTEGER ) becomes a second. Block lines join with CR LF, and the begin marker is
// part of the block text.
TEST(ScriptReader, GroupsLinesIntoStatementsAndBlocks) {
  const TCase cases[] = {
      {"one statement", {"CREATE GENERATOR G;", ""}, {"CREATE GENERATOR G"}, {}},
      {"double terminator", {"CREATE GENERATOR G;;", ""}, {"CREATE GENERATOR G"}, {}},
      {"table creation over several lines",
       {"CREATE TABLE T (", "  ID INTEGER NOT NULL,", "  NAME VARCHAR(10)", ");", ""},
       {"CREATE TABLE T ( ID INTEGER NOT NULL, NAME VARCHAR(10) )"},
       {}},
      {"semicolon mid-line ends the statement at that line",
       {"CREATE TABLE T (", "  A INTEGER; B INTEGER,", "  C INTEGER", ");", ""},
       {"CREATE TABLE T ( A INTEGER B INTEGER,", "C INTEGER )"},
       {}},
      {"semicolon inside a literal is kept",
       {"CREATE TABLE T (", "  A VARCHAR(5) DEFAULT 'a;b',", "  B INTEGER", ");", ""},
       {"CREATE TABLE T ( A VARCHAR(5) DEFAULT 'a;b', B INTEGER )"},
       {}},
      {"literal with doubled quotes and a semicolon",
       {"ALTER TABLE T ADD A VARCHAR(9) DEFAULT 'it''s;x';", ""},
       {"ALTER TABLE T ADD A VARCHAR(9) DEFAULT 'it''s;x'"},
       {}},
      {"quote inside a comment opens no literal",
       {"CREATE INDEX I ON T COMPUTED BY (A /* don't */);", "CREATE GENERATOR G;"},
       {"CREATE INDEX I ON T COMPUTED BY (A /* don't */)", "CREATE GENERATOR G"},
       {}},
      {"a quote inside a q-literal opens nothing, whatever its delimiter",
       {"ALTER TABLE T ADD A VARCHAR(9) DEFAULT q'{it's;}';",
        "ALTER TABLE T ADD B VARCHAR(9) DEFAULT Q'[a']';",
        "ALTER TABLE T ADD C VARCHAR(9) DEFAULT q'<'>' ;",
        "ALTER TABLE T ADD D VARCHAR(9) DEFAULT q'(x')';",
        "ALTER TABLE T ADD E VARCHAR(9) DEFAULT q'!it's!';", "CREATE GENERATOR G;"},
       {"ALTER TABLE T ADD A VARCHAR(9) DEFAULT q'{it's;}'",
        "ALTER TABLE T ADD B VARCHAR(9) DEFAULT Q'[a']'",
        "ALTER TABLE T ADD C VARCHAR(9) DEFAULT q'<'>'",
        "ALTER TABLE T ADD D VARCHAR(9) DEFAULT q'(x')'",
        "ALTER TABLE T ADD E VARCHAR(9) DEFAULT q'!it's!'", "CREATE GENERATOR G"},
       {}},
      {"a q-literal opening a line after a word is one",
       {"ALTER TABLE T ADD A VARCHAR(9) DEFAULT", "q'{it's;}'", "NOT NULL;", "CREATE GENERATOR G;"},
       {"ALTER TABLE T ADD A VARCHAR(9) DEFAULT q'{it's;}' NOT NULL", "CREATE GENERATOR G"},
       {}},
      {"a q ending a word is no q-literal",
       {"ALTER TABLE T ADD SEQ CHAR(1) DEFAULT 'q';", "CREATE GENERATOR G;"},
       {"ALTER TABLE T ADD SEQ CHAR(1) DEFAULT 'q'", "CREATE GENERATOR G"},
       {}},
      {"unterminated statement is dropped",
       {"CREATE GENERATOR G;", "CREATE GENERATOR H"},
       {"CREATE GENERATOR G"},
       {}},
      {"line of only a semicolon runs nothing", {";", ""}, {}, {}},
      {"block",
       {"/*BEGIN PSQL*/", "CREATE VIEW V AS", "  SELECT 1 FROM T;", "/*END PSQL*/", ""},
       {},
       {"/*BEGIN PSQL*/\r\nCREATE VIEW V AS\r\n  SELECT 1 FROM T;"}},
      {"statement after a block carries the closing marker",
       {"/*BEGIN PSQL*/", "CREATE VIEW V AS SELECT 1 FROM T", "/*END PSQL*/", "",
        "CREATE GENERATOR G;", ""},
       {"/*END PSQL*/  CREATE GENERATOR G"},
       {"/*BEGIN PSQL*/\r\nCREATE VIEW V AS SELECT 1 FROM T"}},
      {"begin marker drops pending statement text",
       {"CREATE GENERATOR G", "/*BEGIN PSQL*/", "X", "/*END PSQL*/"},
       {},
       {"/*BEGIN PSQL*/\r\nX"}},
      {"unclosed block is dropped",
       {"/*BEGIN PSQL*/", "CREATE VIEW V AS SELECT 1 FROM T;"},
       {},
       {}},
      {"begin marker inside a block restarts it",
       {"/*BEGIN PSQL*/", "OLD", "/*BEGIN PSQL*/", "NEW", "/*END PSQL*/"},
       {},
       {"/*BEGIN PSQL*/\r\nNEW"}},
      {"end marker outside a block turns pending text into a block",
       {"CREATE GENERATOR G", "/*END PSQL*/"},
       {},
       {"CREATE GENERATOR G"}},
      {"lower-case marker is a text line",
       {"/*begin psql*/", "CREATE GENERATOR G;"},
       {"/*begin psql*/ CREATE GENERATOR G"},
       {}},
      {"marker with blanks around is a marker",
       {"  /*BEGIN PSQL*/  ", "  A  ", "\t/*END PSQL*/ "},
       {},
       {"/*BEGIN PSQL*/  \r\n  A"}},
      {"two blocks in a row",
       {"/*BEGIN PSQL*/", "A", "/*END PSQL*/", "", "/*BEGIN PSQL*/", "B", "/*END PSQL*/", ""},
       {},
       {"/*BEGIN PSQL*/\r\nA", "/*BEGIN PSQL*/\r\nB"}},
      {"blank lines add nothing",
       {"", "", "CREATE GENERATOR G;", "", ""},
       {"CREATE GENERATOR G"},
       {}},
      {"apostrophe in a line comment opens no literal",
       {"CREATE TABLE T (", "  A INTEGER DEFAULT 0 -- it's zero", ",", "  B INTEGER", ");",
        "CREATE GENERATOR G;"},
       {"CREATE TABLE T ( A INTEGER DEFAULT 0 -- it's zero\n, B INTEGER )", "CREATE GENERATOR G"},
       {}},
      {"semicolon in a line comment ends nothing",
       {"ALTER TABLE T ADD A INTEGER DEFAULT 0 -- zero; really", ";", "CREATE GENERATOR G;"},
       {"ALTER TABLE T ADD A INTEGER DEFAULT 0 -- zero; really", "CREATE GENERATOR G"},
       {}},
      {"semicolon in a block comment ends nothing",
       {"CREATE TABLE T (", "  A INTEGER DEFAULT /* x; */ 0", ");"},
       {"CREATE TABLE T ( A INTEGER DEFAULT /* x; */ 0 )"},
       {}},
      {"semicolon in a delimited identifier ends nothing",
       {"CREATE TABLE \"a;b\" (", "  \"c--d\" INTEGER", ");"},
       {"CREATE TABLE \"a;b\" ( \"c--d\" INTEGER )"},
       {}},
      {"literal over two lines keeps its text",
       {"ALTER TABLE T ADD A VARCHAR(9) DEFAULT 'a", "  b';"},
       {"ALTER TABLE T ADD A VARCHAR(9) DEFAULT 'a\n  b'"},
       {}},
      {"blanks before the line break inside a literal are the literal's",
       {"  ALTER TABLE T ADD A VARCHAR(9) DEFAULT 'a  ", "  b  ';  "},
       {"ALTER TABLE T ADD A VARCHAR(9) DEFAULT 'a  \n  b  '"},
       {}},
      {"statement text holding line breaks",
       {"CREATE INDEX I ON T COMPUTED BY (A\r\n|| B);"},
       {"CREATE INDEX I ON T COMPUTED BY (A\r\n|| B)"},
       {}},
  };
  // Both lists are compared whole, so an extra or missing statement fails as much as a wrong one.
  for (const auto& c : cases) {
    TRead read = ReadAll(c.Script);
    EXPECT_EQ(read.Statements, c.Statements) << c.Name;
    EXPECT_EQ(read.Blocks, c.Blocks) << c.Name;
  }
}

// Every case here loses text except the one with only a closing marker and comments, which must
// report nothing; each reason says where the text was left, at the end of the script or before a
// block.
TEST(ScriptReader, WhatIsLeftPendingIsReportedNeverDroppedSilently) {
  const struct {
    const char* Name;
    Lines Script;
    Lines Lost;
  } cases[] = {
      {"statement without terminator", {"CREATE GENERATOR G;", "CREATE GENERATOR H"},
       {"comando sem ';' no fim do script, nao executado: CREATE GENERATOR H"}},
      {"unclosed block", {"/*BEGIN PSQL*/", "CREATE VIEW V AS SELECT 1 FROM T;"},
       {"bloco PSQL sem /*END PSQL*/, nao executado: /*BEGIN PSQL*/\r\nCREATE VIEW V AS SELECT 1 FROM T;"}},
      {"statement a block interrupts", {"CREATE GENERATOR G", "/*BEGIN PSQL*/", "X", "/*END PSQL*/"},
       {"comando sem ';' antes de um bloco PSQL, nao executado: CREATE GENERATOR G"}},
      {"closing marker and comments are nothing lost",
       {"/*BEGIN PSQL*/", "X", "/*END PSQL*/", "", "/* done */", "-- the end"}, {}},
      {"semicolon only inside a comment", {"CREATE GENERATOR G /* ; */"},
       {"comando sem ';' no fim do script, nao executado: CREATE GENERATOR G /* ; */"}},
  };
  // Only the lost reports are compared; what the reader delivered is checked by the test above.
  for (const auto& c : cases) {
    Lines lost;
    ReadAll(c.Script, &lost);
    EXPECT_EQ(lost, c.Lost) << c.Name;
  }
}

// A semicolon placed right after the text would fall inside the line comment and the next
// statement would merge into this one; reading back both statements with nothing lost shows the
// terminator landed outside the comment.
TEST(ScriptWriter, AStatementEndingInALineCommentIsStillTerminated) {
  TStringList script;
  AddStatement(script, "ALTER TABLE T ADD A INTEGER DEFAULT 0 -- it's zero");
  AddStatement(script, "CREATE GENERATOR G");
  Lines lost;
  TRead read = ReadAll(script.Items(), &lost);
  EXPECT_EQ(read.Statements,
            (Lines{"ALTER TABLE T ADD A INTEGER DEFAULT 0 -- it's zero", "CREATE GENERATOR G"}));
  EXPECT_TRUE(lost.empty());
}

// AddStatement trims the text, appends a semicolon and a blank line, and writes nothing for text
// of only blanks and line breaks; AddPsqlBlock strips the outer line breaks, keeps the inner ones,
// and puts each marker on its own line with a blank line after the block. Read back, the block's
// inner newline stays while the marker is joined to it with CR LF.
TEST(ScriptWriter, WritersAppendTheirItemsAndSkipBlankText) {
  TStringList script;
  AddStatement(script, "  CREATE GENERATOR G  ");
  AddStatement(script, " \r\n ");
  AddPsqlBlock(script, "\nCREATE VIEW V AS\nSELECT 1 FROM T\n");
  AddPsqlBlock(script, "  ");
  EXPECT_EQ(script.Items(), (Lines{"CREATE GENERATOR G;", "", "/*BEGIN PSQL*/",
                                   "CREATE VIEW V AS\nSELECT 1 FROM T", "/*END PSQL*/", ""}));
  TRead read = ReadAll(script.Items());
  EXPECT_EQ(read.Statements, Lines{"CREATE GENERATOR G"});
  EXPECT_EQ(read.Blocks, Lines{"/*BEGIN PSQL*/\r\nCREATE VIEW V AS\nSELECT 1 FROM T"});
}

}  // namespace
