#include <fstream>
#include <sstream>

#include "DatabaseName.h"
#include "EUpdaterError.h"
#include "TFbConnection.h"
#include "UDBStructureUpdater.h"
#include "apply/IsqlBatch.h"
#include "platform/Platform.h"
#include "text/TextRules.h"

namespace {

// Both temporary files of one batch: names of their own, so that two runs from the same
// folder never meet, readable by the owner only, and removed on every way out.
class TTemporaryFiles {
 public:
  explicit TTemporaryFiles(const std::string& AFolder) {
    FInput = platform::CreatePrivateFile(AFolder, "temp_psql-", ".sql");
    try {
      // The output file is made beforehand, so that isql writes into a private file.
      FOutput = FInput.substr(0, FInput.size() - 4) + ".log";
      platform::CreatePrivateFileAt(FOutput);
    } catch (...) {
      platform::DeleteFileIfExists(FInput);
      throw;
    }
  }
  ~TTemporaryFiles() {
    platform::DeleteFileIfExists(FInput);
    platform::DeleteFileIfExists(FOutput);
  }
  TTemporaryFiles(const TTemporaryFiles&) = delete;
  TTemporaryFiles& operator=(const TTemporaryFiles&) = delete;
  const std::string& Input() const { return FInput; }
  const std::string& Output() const { return FOutput; }
  // The random part of the names: it also marks this batch's output lines.
  std::string Nonce() const {
    size_t start = FInput.rfind("temp_psql-") + 10;
    return FInput.substr(start, FInput.size() - 4 - start);
  }

 private:
  std::string FInput;
  std::string FOutput;
};

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The first line of a block after its opening marker: what names the block in a message.
std::string BlockHead(const std::string& ABlock) {
  for (const auto& line : SplitLines(ABlock)) {
    std::string trimmed = Trim(line);
    if (!trimmed.empty() && trimmed != "/*BEGIN PSQL*/") return trimmed;
  }
  return Trim(ABlock);
}

// One failure entry's text for a block: isql's messages on one line, without the line that
// points into the temporary file.
std::string FailureText(const TIsqlBlockOutcome& AOutcome, const std::string& ABlock) {
  std::string text;
  for (const auto& message : AOutcome.Messages) {
    if (Pos("After line ", Trim(message)) == 1) continue;
    if (!text.empty()) text += " | ";
    text += Trim(message);
  }
  if (!AOutcome.Reached) {
    std::string head = "bloco nao executado: " + BlockHead(ABlock);
    return text.empty() ? head : head + " | " + text;
  }
  // isql's message does not always name the object: the block's first line does.
  return text + " | bloco: " + Copy(BlockHead(ABlock), 1, 120);
}

}  // namespace

std::string TDBStructureUpdater::IsqlPath() const {
  std::string local = FExecutableFolder + platform::IsqlProgramName();
  return platform::FileExists(local) ? local : platform::IsqlProgramName();
}

int TDBStructureUpdater::ExecutePsqlBlocks(const std::vector<std::string>& ABlocks, int ADoneBefore,
                                           int ATotal) {
  if (ABlocks.empty()) return 0;
  DoStage(TUpdatePhase::RunningPsql, "", ADoneBefore, ATotal);
  std::vector<std::string> blocks;
  TStringList blockList;
  for (const auto& block : ABlocks)
    if (!Trim(block).empty()) {
      blocks.push_back(block);
      blockList.Add(block);
    }
  std::string isql = IsqlPath();
  TTemporaryFiles files(FExecutableFolder);
  BuildIsqlInput(blockList, files.Nonce()).SaveToFile(files.Input());

  // The password travels in isql's environment, never on its command line. The sources
  // are UTF-8 text, and the server converts them to the target's character sets.
  const std::string database = FTargetDB->DatabaseName();
  std::vector<std::string> arguments = {"-m",     "-ch",         "UTF8",         "-user",
                                        FIsqlLogin.User, "-input", files.Input(), "-output",
                                        files.Output(),  database};
  // An embedded database file admits one process at a time: the target is handed to isql
  // and taken back as soon as isql has ended.
  bool handOver = !fb::IsServerDatabaseName(database) && FTargetDB->IsOpen();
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
                                 isql.c_str(), static_cast<int>(blocks.size()));
    DoLog("[LOG ISQL] " + failure);
    FErrorsList.Add("FALHA PSQL (ISQL): " + failure);
    return static_cast<int>(ABlocks.size());
  }
  std::vector<std::string> lines = SplitIsqlOutput(ReadWholeFile(files.Output()));
  std::vector<TIsqlBlockOutcome> outcomes =
      ReadIsqlOutcome(lines, static_cast<int>(blocks.size()), files.Nonce());

  bool headerLogged = false;
  for (const auto& line : lines) {
    std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed.rfind("QARN_BLOCO_", 0) == 0) continue;
    if (!headerLogged) DoLog("[LOG ISQL] Resposta do Firebird:");
    headerLogged = true;
    DoLog("  " + line);
  }
  bool anyFailed = false;
  for (size_t i = 0; i < outcomes.size(); ++i) {
    if (!outcomes[i].Failed()) continue;
    anyFailed = true;
    FErrorsList.Add("FALHA PSQL (ISQL): " + FailureText(outcomes[i], blocks[i]));
  }
  // What isql's status says counts too: a signal or an error status without any failed
  // block is still a batch that did not end well.
  std::string ending;
  if (result.Signal != 0)
    ending = Format("isql interrompido pelo sinal %d", result.Signal);
  else if (result.ExitCode != 0 && !anyFailed)
    ending = Format("isql terminou com o codigo %d", result.ExitCode);
  if (!ending.empty()) {
    DoLog("[LOG ISQL] " + ending);
    FErrorsList.Add("FALHA PSQL (ISQL): " + ending);
  }
  DoStage(TUpdatePhase::RunningPsql, "", ADoneBefore + static_cast<int>(ABlocks.size()), ATotal);
  return static_cast<int>(ABlocks.size());
}
