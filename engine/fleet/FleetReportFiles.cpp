#include <cstdio>
#include <fstream>

#include "EUpdaterError.h"
#include "FleetReport.h"

void WriteFleetReports(const TFleetOutcome& AOutcome, const std::string& AFolder) {
  for (const auto& [name, text] :
       {std::pair<std::string, std::string>{"summary.json", SummaryJson(AOutcome)},
        {"summary.html", SummaryHtml(AOutcome, AFolder)}}) {
    const std::string path = AFolder + name;
    const std::string temporary = path + ".tmp";
    {
      std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
      file << text;
      file.flush();
      if (!file) throw EUpdaterError("Resumo nao pode ser gravado: " + path);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
      throw EUpdaterError("Resumo nao pode ser gravado: " + path);
  }
}
