/*
 * The engine's shared helpers: the constructor keeps the two borrowed connections and takes the
 * executable folder and isql login from the environment, events go to their handlers only when
 * set, and script failures are collected and then saved to the failure log under a dated header
 * naming the target database.
 */
#include "UDBStructureUpdater.h"

#include <ctime>

#include "EUpdaterError.h"
#include "TFbConnection.h"
#include "TFbTransaction.h"
#include "catalog/TCatalog.h"
#include "catalog/TCatalogReader.h"
#include "platform/Platform.h"
#include "text/TextRules.h"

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
  // Cleared first so that a reused transaction does not collect the same options twice.
  ATransaction.Params().clear();
  ATransaction.Params().push_back("read_committed");
  ATransaction.Params().push_back("rec_version");
  // A lock conflict fails the statement at once instead of waiting for the other transaction.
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
  // An empty path set by SetFailureLogFile falls back to the executable folder's log as well.
  return FFailureLogFile.empty() ? FailureLogFileIn(FExecutableFolder) : FFailureLogFile;
}

std::shared_ptr<const TCatalog> TDBStructureUpdater::GivenOrReadMasterCatalog(
    const TCatalogReadStep& AOnStep) const {
  // Without a given catalog, each call reads the master again; nothing is cached here.
  return FGivenMasterCatalog ? FGivenMasterCatalog
                             : std::make_shared<TCatalog>(ReadCatalog(*FMasterDB, AOnStep));
}

void TDBStructureUpdater::RefuseStatement(const std::string& AStatement, const std::string& AEntry) {
  FErrorsList.Add(AEntry);
  FRefusedStatements.insert(AStatement);
}

void TDBStructureUpdater::SaveFailureLog() {
  static const std::string kHeader = "--- ERROS DA ATUALIZACAO EM ";
  // The header goes in only when the first entry is not one already, so saving the same list twice
  // keeps a single header.
  if (FErrorsList.Count() == 0 || FErrorsList.Get(0).rfind(kHeader, 0) != 0)
    // The date in one form whatever the locale, and the database the failures are about.
    FErrorsList.Insert(0, kHeader + Format("%s NO BANCO %s ---",
                                           platform::FormatIsoDateTime(std::time(nullptr)).c_str(),
                                           FTargetDB->DatabaseName().c_str()));
  const std::string path = FailureLogFile();
  // Only EUpdaterError is caught here; any other exception from the save passes to the caller.
  try {
    FErrorsList.SaveToFile(path);
    DoLog("Log de falhas salvo em: " + path);
  } catch (const EUpdaterError& error) {
    // The failures are in the log above and counted all the same: the rest of the update
    // (the reference rows, the keys tried again, the read-back) still has its turn.
    DoLog("[ERRO] Log de falhas nao gravado: " + std::string(error.what()));
  }
}
