#include "UpdateRun.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "UDBStructureUpdater.h"
#include "platform/Platform.h"

namespace testsupport {

std::string TUpdateOutcome::LogText() const {
  std::string text;
  for (const auto& line : Log) text += line + "\n";
  return text;
}

bool TUpdateOutcome::Logged(const std::string& line) const {
  for (const auto& l : Log)
    if (l == line) return true;
  return false;
}

TUpdateOutcome RunStructureUpdate(const TTempDatabase& master, const TTempDatabase& target) {
  TTempFolder folder;
  auto masterDb = master.Connect();
  auto targetDb = target.Connect();
  TDBStructureUpdater engine(masterDb.get(), targetDb.get());
  engine.SetExecutableFolder(folder.Path());
  TUpdateOutcome outcome;
  engine.SetOnLog([&](const std::string& line) { outcome.Log.push_back(line); });
  TStringList script;
  engine.BuildScript(&script);
  outcome.Script = script.Items();
  if (engine.HasWorkToApply(&script))
    engine.ExecuteScript(&script);
  outcome.WarningCount = engine.WarningCount();
  const auto& errors = engine.ErrorsList().Items();
  if (errors.size() > 1) outcome.Errors.assign(errors.begin() + 1, errors.end());
  return outcome;
}

std::string ExtractSchema(const std::string& databasePath) {
  TTempFolder folder;
  std::string output = folder.Path() + "extract.sql";
  auto result = platform::RunProcess(
      "isql-fb", {"-x", "-ch", "UTF8", "-user", "SYSDBA", "-o", output, databasePath}, {});
  if (!result.Started || result.ExitCode != 0)
    throw std::runtime_error("isql -x failed on " + databasePath);
  std::stringstream text;
  text << std::ifstream(output).rdbuf();
  return text.str();
}

std::string ComparableSchema(const std::string& databasePath) {
  std::vector<std::string> parts(1);
  std::stringstream extract(ExtractSchema(databasePath));
  for (std::string line; std::getline(extract, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find("CREATE DATABASE") != std::string::npos) continue;
    if (line.find_first_not_of(" \t") == std::string::npos) {
      if (!parts.back().empty()) parts.emplace_back();
      continue;
    }
    parts.back() += line + "\n";
  }
  std::sort(parts.begin(), parts.end());
  std::string schema;
  for (const auto& part : parts) schema += part + "\n";
  return schema;
}

}  // namespace testsupport
