#include "UDBStructureUpdater.h"

#include "TFbTransaction.h"
#include "catalog/TCatalog.h"
#include "catalog/TCatalogReader.h"
#include "platform/Platform.h"

using fb::TFbConnection;
using fb::TFbTransaction;

TDBStructureUpdater::TDBStructureUpdater(TFbConnection* AMasterDB, TFbConnection* ATargetDB)
    : FMasterDB(AMasterDB),
      FTargetDB(ATargetDB),
      FExecutableFolder(platform::ExecutableFolder()),
      FIsqlLogin(TIsqlLogin::FromEnvironment()) {}

TDBStructureUpdater::~TDBStructureUpdater() = default;

void TDBStructureUpdater::ConfigureTransaction(TFbTransaction& ATransaction,
                                               TFbConnection* ADatabase) {
  ATransaction.SetDefaultDatabase(ADatabase);
  ATransaction.Params().clear();
  ATransaction.Params().push_back("read_committed");
  ATransaction.Params().push_back("rec_version");
  ATransaction.Params().push_back("nowait");
}

void TDBStructureUpdater::DoLog(const std::string& AText) {
  if (FLog) FLog(AText);
}

void TDBStructureUpdater::DoProgress(int AValue, int AMaxValue) {
  if (FProgress) FProgress(AValue, AMaxValue);
}

void TDBStructureUpdater::DoStage(TUpdatePhase APhase, const std::string& ADetail, int AValue, int AMaxValue) {
  if (FStage) FStage(APhase, ADetail, AValue, AMaxValue);
}

std::string FailureLogFileIn(const std::string& AFolder) {
  return AFolder + "erros_atualizacao.log";
}

std::string TDBStructureUpdater::FailureLogFile() const {
  return FFailureLogFile.empty() ? FailureLogFileIn(FExecutableFolder) : FFailureLogFile;
}

std::shared_ptr<const TCatalog> TDBStructureUpdater::GivenOrReadMasterCatalog(
    const TCatalogReadStep& AOnStep) const {
  return FGivenMasterCatalog ? FGivenMasterCatalog
                             : std::make_shared<TCatalog>(ReadCatalog(*FMasterDB, AOnStep));
}
