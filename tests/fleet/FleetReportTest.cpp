#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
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

}  // namespace
