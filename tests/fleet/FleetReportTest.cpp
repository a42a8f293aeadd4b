#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

#include "TempDatabase.h"
#include "fleet/FleetReport.h"

using namespace testsupport;

namespace {

// Texts from servers are data: markup in them stays text, bytes that are not UTF-8 (a WIN1252
// message) still make valid JSON, and odd characters in a name still make a working link.
TEST(FleetReport, ServerTextsAndNamesAreEscapedInEveryForm) {
  TTempFolder folder;
  TFleetOutcome outcome;
  outcome.Master.Database = "/m.fdb";
  TTargetOutcome target;
  target.Name = "loja #1 100%";
  target.Database = "/data/a.fdb";
  target.Status = TTargetStatus::Error;
  target.ClosingMessage = "Erro: <script>alert(1)</script>";
  target.FirstError = "Tabela \"A\"\tn\xE3o existe\n-linha 2";
  outcome.Targets.push_back(target);
  target.Name = "b";
  target.Status = TTargetStatus::Failures;
  target.ClosingMessage = "Banco atualizado com 1 falha(s). Veja o log.";
  outcome.Targets.push_back(target);
  std::ofstream(folder.Path() + "loja #1 100%.log") << "log\n";

  std::string html = SummaryHtml(outcome, folder.Path());
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_NE(html.find("Erro: &lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(html.find("href=\"loja%20%231%20100%25.log\""), std::string::npos) << html;
  EXPECT_NE(html.find("<tr class=\"error\">"), std::string::npos);

  auto json = nlohmann::json::parse(SummaryJson(outcome));
  EXPECT_EQ(json["targets"][0]["first_error"], "Tabela \"A\"\tn\xC3\xA3o existe\n-linha 2");
  EXPECT_EQ(json["targets"][0]["status"], "error");
  EXPECT_EQ(json["exit_status"], 2);

  std::string table = SummaryTable(outcome);
  EXPECT_NE(table.find("loja #1 100%  error"), std::string::npos) << table;
  // A header, a line per target (multi-line server messages folded into it), the totals.
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 4) << table;
}

TEST(FleetReport, SummaryJsonIsJsonWhateverBytesAndNumbersItIsGiven) {
  TFleetOutcome outcome;
  outcome.Master.Database = "/m\xED\xA0\x80.fdb";  // a surrogate
  outcome.Master.Seconds = std::numeric_limits<double>::quiet_NaN();
  const struct {
    std::string Bytes, Shown;  // Shown: as the screen shows the bytes, Windows-1252 read
  } names[] = {
      {"s\xED\xA0\x80", "s\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
      {"o\xC0\xAF", "o\xC3\x80\xC2\xAF"},
      {"f\xF5\x80", "f\xC3\xB5\xE2\x82\xAC"},
      {"max\xF4\x90\x80\x80", "max\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
  };
  for (const auto& name : names) {
    TTargetOutcome target;
    target.Name = name.Bytes;
    target.Status = TTargetStatus::Failures;
    target.Failures = std::numeric_limits<int>::max();
    target.Seconds = std::numeric_limits<double>::infinity();
    target.FirstError = "erro em " + name.Bytes;
    outcome.Targets.push_back(target);
  }
  const std::string text = SummaryJson(outcome);
  nlohmann::json json;
  ASSERT_NO_THROW(json = nlohmann::json::parse(text)) << text;
  EXPECT_EQ(json["master"]["database"], "/m\xC3\xAD\xC2\xA0\xE2\x82\xAC.fdb");
  EXPECT_TRUE(json["master"]["seconds"].is_null());
  for (size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(json["targets"][i]["name"], names[i].Shown);
    EXPECT_EQ(json["targets"][i]["first_error"], "erro em " + names[i].Shown);
    EXPECT_EQ(json["targets"][i]["failures"], std::numeric_limits<int>::max());
    EXPECT_TRUE(json["targets"][i]["seconds"].is_null());
  }
}

}  // namespace
