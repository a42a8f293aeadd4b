/*
 * Checks the status texts shown during a run: each phase's words with its optional detail and
 * count, counts grouped in thousands, and elapsed time joined onto a stage.
 */
#include <gtest/gtest.h>

#include "service/RunStatus.h"

namespace {

// A count shows as value/max when max is set, as the value alone when only rows are known, and not
// at all when both are zero; only Comparing puts a colon before its detail.
TEST(RunStatus, EachPhaseInWordsWithItsOwnCount) {
  const struct {
    TUpdatePhase Phase;
    const char* Detail;
    int Value, Max;
    const char* Expected;
  } cases[] = {
      {TUpdatePhase::Comparing, "", 0, 0, "Comparando catálogos"},
      {TUpdatePhase::Comparing, "lendo o master", 3, 13, "Comparando catálogos: lendo o master 3/13"},
      {TUpdatePhase::Comparing, "", 250, 1218, "Comparando catálogos 250/1.218"},
      {TUpdatePhase::BackingUp, "", 0, 0, "Fazendo backup"},
      {TUpdatePhase::BackingUp, "3,2 MB", 0, 0, "Fazendo backup 3,2 MB"},
      {TUpdatePhase::ApplyingDdl, "", 120, 845, "Aplicando DDL 120/845"},
      {TUpdatePhase::RunningPsql, "", 35, 1100, "Executando PSQL 35/1.100"},
      {TUpdatePhase::RunningPsql, "", 0, 0, "Executando PSQL"},
      {TUpdatePhase::Syncing, "UNIDADES", 2000, 20000, "Sincronizando UNIDADES 2.000/20.000"},
      // Rows counted without a known total, and a table not begun.
      {TUpdatePhase::Syncing, "UNIDADES", 2000, 0, "Sincronizando UNIDADES 2.000"},
      {TUpdatePhase::Syncing, "UNIDADES", 0, 0, "Sincronizando UNIDADES"},
      {TUpdatePhase::Verifying, "", 0, 0, "Verificando o resultado"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StageText(c.Phase, c.Detail, c.Value, c.Max), c.Expected) << c.Expected;
}

TEST(RunStatus, CountsGroupThousandsWithAFullStop) {
  EXPECT_EQ(GroupedCount(0), "0");
  EXPECT_EQ(GroupedCount(999), "999");
  EXPECT_EQ(GroupedCount(1000), "1.000");
  EXPECT_EQ(GroupedCount(1234567), "1.234.567");
  EXPECT_EQ(GroupedCount(-1000), "-1.000");
}

TEST(RunStatus, ElapsedTimeShowsHoursOnlyWhenThereAreAny) {
  EXPECT_EQ(ElapsedText(0), "00:00");
  EXPECT_EQ(ElapsedText(42), "00:42");
  EXPECT_EQ(ElapsedText(12 * 60 + 5), "12:05");
  // 3723 s is 1 h 2 min 3 s: hours unpadded, minutes and seconds two digits each.
  EXPECT_EQ(ElapsedText(3723), "1:02:03");
  // 65 s becomes 01:05, placed after the stage and a spaced dash.
  EXPECT_EQ(StatusLine("Aplicando DDL 1/2", 65), "Aplicando DDL 1/2  —  01:05");
}

}  // namespace
