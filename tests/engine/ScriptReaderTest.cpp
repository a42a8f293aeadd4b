#include <gtest/gtest.h>

#include "script/ScriptReader.h"
#include "UpdaterProbe.h"

namespace {

using Lines = std::vector<std::string>;

struct TRead {
  Lines Statements;
  Lines Blocks;
};

TRead ReadAll(const Lines& script) {
  TRead result;
  TScriptReader reader([&](const std::string& s) { result.Statements.push_back(s); });
  for (const auto& line : script) reader.ReadLine(line);
  result.Blocks = reader.Blocks().Items();
  return result;
}

struct TCase {
  const char* Name;
  Lines Script;
  Lines Statements;
  Lines Blocks;
};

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
      {"unterminated statement is dropped", {"CREATE GENERATOR G;", "CREATE GENERATOR H"},
       {"CREATE GENERATOR G"}, {}},
      {"line of only a semicolon runs nothing", {";", ""}, {}, {}},
      {"block", {"/*BEGIN PSQL*/", "CREATE VIEW V AS", "  SELECT 1 FROM T;", "/*END PSQL*/", ""},
       {}, {"/*BEGIN PSQL*/\r\nCREATE VIEW V AS\r\n  SELECT 1 FROM T;"}},
      {"statement after a block carries the closing marker",
       {"/*BEGIN PSQL*/", "CREATE VIEW V AS SELECT 1 FROM T", "/*END PSQL*/", "",
        "CREATE GENERATOR G;", ""},
       {"/*END PSQL*/  CREATE GENERATOR G"},
       {"/*BEGIN PSQL*/\r\nCREATE VIEW V AS SELECT 1 FROM T"}},
      {"begin marker drops pending statement text",
       {"CREATE GENERATOR G", "/*BEGIN PSQL*/", "X", "/*END PSQL*/"}, {}, {"/*BEGIN PSQL*/\r\nX"}},
      {"unclosed block is dropped", {"/*BEGIN PSQL*/", "CREATE VIEW V AS SELECT 1 FROM T;"}, {}, {}},
      {"begin marker inside a block restarts it",
       {"/*BEGIN PSQL*/", "OLD", "/*BEGIN PSQL*/", "NEW", "/*END PSQL*/"}, {}, {"/*BEGIN PSQL*/\r\nNEW"}},
      {"end marker outside a block turns pending text into a block",
       {"CREATE GENERATOR G", "/*END PSQL*/"}, {}, {"CREATE GENERATOR G"}},
      {"lower-case marker is a text line",
       {"/*begin psql*/", "CREATE GENERATOR G;"}, {"/*begin psql*/ CREATE GENERATOR G"}, {}},
      {"marker with blanks around is a marker",
       {"  /*BEGIN PSQL*/  ", "  A  ", "\t/*END PSQL*/ "}, {}, {"/*BEGIN PSQL*/  \r\n  A"}},
      {"two blocks in a row",
       {"/*BEGIN PSQL*/", "A", "/*END PSQL*/", "", "/*BEGIN PSQL*/", "B", "/*END PSQL*/", ""},
       {}, {"/*BEGIN PSQL*/\r\nA", "/*BEGIN PSQL*/\r\nB"}},
      {"blank lines add nothing", {"", "", "CREATE GENERATOR G;", "", ""}, {"CREATE GENERATOR G"}, {}},
      {"statement text holding line breaks",
       {"CREATE INDEX I ON T COMPUTED BY (A\r\n|| B);"}, {"CREATE INDEX I ON T COMPUTED BY (A\r\n|| B)"}, {}},
  };
  for (const auto& c : cases) {
    TRead read = ReadAll(c.Script);
    EXPECT_EQ(read.Statements, c.Statements) << c.Name;
    EXPECT_EQ(read.Blocks, c.Blocks) << c.Name;
  }
}

TEST(ScriptWriter, WritersAppendTheirItemsAndSkipBlankText) {
  TStringList script;
  TDBStructureUpdaterProbe::AddStatement(script, "  CREATE GENERATOR G  ");
  TDBStructureUpdaterProbe::AddStatement(script, " \r\n ");
  TDBStructureUpdaterProbe::AddPsqlBlock(script, "\nCREATE VIEW V AS\nSELECT 1 FROM T\n");
  TDBStructureUpdaterProbe::AddPsqlBlock(script, "  ");
  EXPECT_EQ(script.Items(), (Lines{"CREATE GENERATOR G;", "", "/*BEGIN PSQL*/",
                                   "CREATE VIEW V AS\nSELECT 1 FROM T", "/*END PSQL*/", ""}));
  TRead read = ReadAll(script.Items());
  EXPECT_EQ(read.Statements, Lines{"CREATE GENERATOR G"});
  EXPECT_EQ(read.Blocks, Lines{"/*BEGIN PSQL*/\r\nCREATE VIEW V AS\nSELECT 1 FROM T"});
}

}  // namespace
