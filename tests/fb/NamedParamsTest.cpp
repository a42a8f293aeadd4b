/*
 * Checks fb::TranslateNamedParams against a table of SQL inputs. Each colon-prefixed name outside
 * quoted literals, double-quoted identifiers and comments must become a ? marker, and its name,
 * upper-cased, is listed once per marker in order of appearance.
 */
#include <gtest/gtest.h>

#include "NamedParams.h"

namespace {

struct TCase {
  const char* Sql;
  const char* Text;
  std::vector<std::string> Names;
};

TEST(NamedParams, TranslatesNamesToMarkersOutsideLiteralsAndComments) {
  // A repeated name keeps one entry per marker ({"X", "X"}). A colon with no name after it stays
  // as text ("a: from"). An unterminated literal runs to the end of the input, so ":x" after it
  // makes no marker.
  const TCase cases[] = {
      {"select 1 from t where a = :name", "select 1 from t where a = ?", {"NAME"}},
      {"where a = :x or b = :X", "where a = ? or b = ?", {"X", "X"}},
      {"where a = ':x' and b = :y", "where a = ':x' and b = ?", {"Y"}},
      {"where a = 'it''s :x' and b = :y", "where a = 'it''s :x' and b = ?", {"Y"}},
      {"select \":q\" from t where c = :c", "select \":q\" from t where c = ?", {"C"}},
      {"/* :c1 */ select :p -- :c2\n, :q", "/* :c1 */ select ? -- :c2\n, ?", {"P", "Q"}},
      {"insert into t values (:table_name, :field$1)", "insert into t values (?, ?)",
       {"TABLE_NAME", "FIELD$1"}},
      {"select a: from t", "select a: from t", {}},
      {"where x = 'unterminated :x", "where x = 'unterminated :x", {}},
  };
  for (const auto& c : cases) {
    auto translated = fb::TranslateNamedParams(c.Sql);
    EXPECT_EQ(translated.Text, c.Text) << c.Sql;
    EXPECT_EQ(translated.Names, c.Names) << c.Sql;
  }
}

}  // namespace
