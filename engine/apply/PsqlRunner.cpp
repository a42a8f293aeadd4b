#include <fstream>
#include <sstream>

#include "EUpdaterError.h"
#include "apply/IsqlBatch.h"
#include "TFbConnection.h"
#include "UDBStructureUpdater.h"
#include "platform/Platform.h"
#include "text/TextRules.h"

namespace {

// Both temporary files of one batch, removed on every way out.
class TTemporaryFiles {
 public:
  TTemporaryFiles(std::string AInput, std::string AOutput)
      : FInput(std::move(AInput)), FOutput(std::move(AOutput)) {}
  ~TTemporaryFiles() {
    platform::DeleteFileIfExists(FInput);
    platform::DeleteFileIfExists(FOutput);
  }
  const std::string& Input() const { return FInput; }
  const std::string& Output() const { return FOutput; }

 private:
  std::string FInput;
  std::string FOutput;
};

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw EUpdaterError("Cannot open file \"" + path + "\".");
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

}  // namespace

std::string TDBStructureUpdater::IsqlPath() const {
  std::string local = FExecutableFolder + platform::IsqlProgramName();
  return platform::FileExists(local) ? local : platform::IsqlProgramName();
}

bool TDBStructureUpdater::ExecutePsqlBlocks(const TStrings& ABlocks) {
  if (ABlocks.Count() == 0) return true;
  std::string isql = IsqlPath();
  TTemporaryFiles files(FExecutableFolder + "temp_psql.sql", FExecutableFolder + "temp_psql.log");
  BuildIsqlInput(ABlocks).SaveToFile(files.Input());

  // The password travels in isql's environment, never on its command line.
  const std::string database = FTargetDB->DatabaseName();
  std::vector<std::string> arguments = {"-m",    "-user",        FIsqlLogin.User, "-input",
                                        files.Input(), "-output", files.Output(),  database};
  // An embedded database file admits one process at a time: the target is handed to isql
  // and taken back as soon as isql has ended.
  bool handOver = !IsServerDatabaseName(database) && FTargetDB->IsOpen();
  if (handOver) FTargetDB->Close();
  platform::TProcessResult result;
  try {
    result = platform::RunProcess(isql, arguments, {{"ISC_PASSWORD", FIsqlLogin.Password}});
  } catch (...) {
    if (handOver) FTargetDB->Open();
    throw;
  }
  if (handOver) FTargetDB->Open();

  if (!result.Started) {
    std::string failure = Format("isql nao pode ser iniciado: %s; %d bloco(s) nao executado(s)",
                                 isql.c_str(), ABlocks.Count());
    DoLog("[LOG ISQL] " + failure);
    FErrorsList.Add("FALHA PSQL (ISQL): " + failure);
    return false;
  }
  if (!platform::FileExists(files.Output())) return true;
  std::string bytes = ReadWholeFile(files.Output());
  if (Trim(bytes).empty()) return true;
  DoLog("[LOG ISQL] Resposta do Firebird:");
  for (const auto& line : SplitIsqlOutput(bytes)) {
    DoLog("  " + line);
    if (Pos("Statement failed", line) > 0 || Pos("SQL error code", line) > 0)
      FErrorsList.Add("FALHA PSQL (ISQL): " + line);
  }
  return true;
}
