/*
 * Tests the text helpers the engine relies on: splitting comma text, trimming and upper-casing,
 * one-based Copy and Pos, system-name detection, and quoting identifiers for SQL and reading them
 * back. It also tests TStringList insertion and lookup, validating UTF-8, and turning bytes that
 * are not UTF-8 into displayable UTF-8 as Windows-1252.
 */
#include <gtest/gtest.h>

#include "text/TextRules.h"
#include "text/Utf8.h"
#include "compare/TSchemaComparer.h"
#include "script/SqlNames.h"

namespace {

using Items = std::vector<std::string>;

// Blanks alone also separate items. Double quotes keep commas inside one item, and a doubled quote
// stands for one quote. An item that is empty or only blanks between commas still counts, while
// text of nothing but blanks gives no items.
TEST(TextRules, CommaTextSplitsAtCommasAndBlanks) {
  const struct {
    const char* Text;
    Items Expected;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"CLIENTES,CIDADES", {"CLIENTES", "CIDADES"}},
      {"CLIENTES CIDADES", {"CLIENTES", "CIDADES"}},
      {"  NUMERO , SERIE  ", {"NUMERO", "SERIE"}},
      {"PEDIDOS=NUMERO,SERIE", {"PEDIDOS=NUMERO", "SERIE"}},
      {"CLIENTES,\"PEDIDOS=NUMERO,SERIE\"", {"CLIENTES", "PEDIDOS=NUMERO,SERIE"}},
      {"\"a \"\"quoted\"\" item\"", {"a \"quoted\" item"}},
      {",", {"", ""}},
      {"A,,B", {"A", "", "B"}},
      {"A, ,B", {"A", "", "B"}},
      {"A,", {"A", ""}},
      {"\tA\r\nB", {"A", "B"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommaText(c.Text), c.Expected) << c.Text;
}

// Trim removes control characters and blanks at both ends but keeps bytes above ASCII. UpperCase
// changes only ASCII letters.
TEST(TextRules, TrimRemovesControlCharactersButNotNoBreakSpace) {
  EXPECT_EQ(Trim(" \t\r\n x y \x01"), "x y");
  EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0");
  EXPECT_EQ(UpperCase("abc\xE9z_1"), "ABC\xE9Z_1");
}

// A start of 0 acts like 1. A count of zero or less, or a start past the end, gives an empty
// string, and a count past the end is clipped. Pos is one-based and returns 0 when nothing is
// found.
TEST(TextRules, CopyFollowsOneBasedPositions) {
  EXPECT_EQ(Copy("ALTER TABLE T", 1, 5), "ALTER");
  EXPECT_EQ(Copy("abc", 0, 2), "ab");
  EXPECT_EQ(Copy("abc", 2, 0), "");
  EXPECT_EQ(Copy("abc", 2, -3), "");
  EXPECT_EQ(Copy("abc", 2, 100), "bc");
  EXPECT_EQ(Copy("abc", 9, 1), "");
  EXPECT_EQ(Pos("b", "abc"), 2u);
  EXPECT_EQ(Pos("z", "abc"), 0u);
}

TEST(EngineNames, SystemNamesAndNamesAsSql) {
  // The leading blank is trimmed and case is ignored, but the prefix must open the name.
  EXPECT_TRUE(IsSystemName(" rdb$pages"));
  EXPECT_TRUE(IsSystemName("RDB$X"));
  EXPECT_FALSE(IsSystemName("MY_RDB$X"));

  // Plain upper-case names stay as they are; every other name is delimited, exactly.
  const struct {
    const char* Name;
    const char* Sql;
  } cases[] = {
      {"CLIENTE", "CLIENTE"},
      {"PEDIDO_ITENS \r\n", "PEDIDO_ITENS"},
      // Only the catalog's trailing padding goes: a leading blank is part of the name.
      {" LEAD", "\" LEAD\""},
      {"GEN$1", "GEN$1"},
      {"Mixed", "\"Mixed\""},
      {"lower", "\"lower\""},
      {"with space", "\"with space\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"A\xC3\x87" "AO", "\"A\xC3\x87" "AO\""},
      {"1ST", "\"1ST\""},
      {"X INT, DROP SECRET, ADD Y", "\"X INT, DROP SECRET, ADD Y\""},
      {"POSITION", "\"POSITION\""},
      {"USER", "\"USER\""},
  };
  // Each case checks quoting and the way back: IdentifierName of the SQL form must give the name
  // without its trailing padding.
  for (const auto& c : cases) {
    EXPECT_EQ(QuoteIdentifier(c.Name), c.Sql) << c.Name;
    EXPECT_EQ(IdentifierName(c.Sql), TrimRight(c.Name)) << c.Sql;
  }
  // An undelimited name is folded to upper case, as the server does.
  EXPECT_EQ(IdentifierName("cliente"), "CLIENTE");
  // Only the names that need it are delimited, and the results are joined with ", ". An empty list
  // gives an empty string.
  EXPECT_EQ(QuoteIdentifiers({"A", "b"}), "A, \"b\"");
  EXPECT_EQ(QuoteIdentifiers({}), "");
}

// Text ends every item with CRLF, the last one included. IndexOf ignores case and returns -1 when
// nothing matches.
TEST(TStrings, TextIndexOfAndInsert) {
  TStringList list{"alpha", "Beta"};
  list.Insert(0, "head");
  EXPECT_EQ(list.Text(), "head\r\nalpha\r\nBeta\r\n");
  EXPECT_EQ(list.IndexOf("BETA"), 2);
  EXPECT_EQ(list.IndexOf("gamma"), -1);
}

}  // namespace

// Each case's label says which edge it tests. Overlong forms, surrogates, code points past
// U+10FFFF and cut or broken sequences must all fail.
TEST(DisplayText, OnlyWellFormedUtf8CountsAsUtf8) {
  // The edges of RFC 3629's table: what a JSON parser or a terminal takes as UTF-8.
  const struct {
    const char* Label;
    std::string Bytes;
    bool Valid;
  } cases[] = {
      {"ASCII and NUL", std::string("a\0b", 3), true},
      {"U+0080, first of two bytes", "\xC2\x80", true},
      {"U+07FF", "\xDF\xBF", true},
      {"U+0800, first of three bytes", "\xE0\xA0\x80", true},
      {"U+D7FF, last before the surrogates", "\xED\x9F\xBF", true},
      {"U+E000, first after the surrogates", "\xEE\x80\x80", true},
      {"U+FFFF", "\xEF\xBF\xBF", true},
      {"U+10000, first of four bytes", "\xF0\x90\x80\x80", true},
      {"U+10FFFF, the last code point", "\xF4\x8F\xBF\xBF", true},
      {"overlong NUL", "\xC0\x80", false},
      {"overlong of two bytes", "\xC1\xBF", false},
      {"overlong of three bytes", "\xE0\x9F\xBF", false},
      {"overlong of four bytes", "\xF0\x8F\xBF\xBF", false},
      {"high surrogate U+D800", "\xED\xA0\x80", false},
      {"low surrogate U+DFFF", "\xED\xBF\xBF", false},
      {"U+110000", "\xF4\x90\x80\x80", false},
      {"lead byte F5", "\xF5\x80\x80\x80", false},
      {"lead byte F7", "\xF7\xBF\xBF\xBF", false},
      {"lead byte FF", "\xFF", false},
      {"a lone continuation byte", "a\x80", false},
      {"three bytes cut short", "\xE2\x82", false},
      {"a sequence broken by ASCII", "\xE2\x41\xAC", false},
      {"four bytes, the last not a continuation", "\xF0\x90\x80\x41", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.Bytes), c.Valid) << c.Label;
  // What is not UTF-8 is read as Windows-1252, so a surrogate comes out as three characters.
  EXPECT_EQ(ToDisplayText("a\xED\xA0\x80"), "a\xC3\xAD\xC2\xA0\xE2\x82\xAC");
}

// Valid UTF-8 passes through unchanged. Bytes that fail the check are mapped as Windows-1252,
// including the euro sign and curly quotes from its upper range.
TEST(DisplayText, Utf8StaysAndWindows1252BecomesUtf8) {
  struct {
    std::string bytes, shown;
  } cases[] = {
      {"plain", "plain"},
      {"a\xC3\xA7\xC3\xA3o", "a\xC3\xA7\xC3\xA3o"},    // UTF-8 "ação" stays
      {"a\xE7\xE3o", "a\xC3\xA7\xC3\xA3o"},            // Windows-1252 "ação"
      {"\x80 \x93x\x94", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"},  // euro sign, curly quotes
      {"\xC3", "\xC3\x83"},                            // a lead byte cut short is not UTF-8
      {"\xC0\x80", "\xC3\x80\xE2\x82\xAC"},            // an overlong form is not UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(ToDisplayText(c.bytes), c.shown) << c.bytes;
}
