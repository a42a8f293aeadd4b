#include "EFirebirdError.h"
#include "TFbConnection.h"
#include "TFbTransaction.h"
#include "apply/KeyStatement.h"
#include "apply/CatalogQuery.h"
#include "apply/StatementBatch.h"
#include "text/TextRules.h"

void TDBStructureUpdater::RunOnTarget(const std::string& AStatement) {
  fb::TFbTransaction transaction;
  ConfigureTransaction(transaction, FTargetDB);
  transaction.StartTransaction();
  transaction.ExecuteImmediate(AStatement);
  transaction.Commit();
}

std::string TDBStructureUpdater::QueryTarget(const std::string& ASql) {
  TCatalogQuery query(FTargetDB, ASql, TCatalogQuery::kUnparameterised);
  query.Open();
  std::string value = query->Eof() ? std::string() : query->Field(0).AsString();
  query.Finish();
  return value;
}

bool TDBStructureUpdater::ExecuteDDL(const std::string& AStatement) {
  if (Trim(AStatement).empty()) return true;
  try {
    RunOnTarget(AStatement);
    if (IsKeyStatement(AStatement)) FAppliedKeys.push_back(AStatement);
    return true;
  } catch (const fb::EFirebirdError& error) {
    // A statement the target refuses is reported and the run goes on with the next one.
    bool keyStatement = IsKeyStatement(AStatement);
    TContingencyOutcome outcome = TContingencyOutcome::NotCreated;
    if (keyStatement) {
      DoLog("[AVISO CONFLITO] " + Format("AVISO PK/FK: %s | Motivo: %s", AStatement.c_str(),
                                         error.what()));
      outcome = EnsureContingencyIndex(AStatement);
    }
    // A key whose columns are at least indexed on the target is the intended warning.
    if (keyStatement && outcome != TContingencyOutcome::NotCreated)
      FContingencyKeys.push_back(AStatement);
    else
      RefuseStatement(AStatement, "FALHA DDL: " + OneLine(AStatement) + " | " + OneLine(error.what()));
    return false;
  }
}

int TDBStructureUpdater::ExecuteDdlStatements(const std::vector<std::string>& AStatements,
                                              const std::function<void(int)>& AProgress) {
  TBatchSteps steps;
  steps.Sending = [&](const TStatementBatch& ABatch) {
    for (size_t i = ABatch.First; i < ABatch.End; ++i) DoLog("Executando DDL: " + AStatements[i]);
  };
  steps.Applied = [&](const TStatementBatch& ABatch) {
    for (size_t i = ABatch.First; i < ABatch.End; ++i)
      if (IsKeyStatement(AStatements[i])) FAppliedKeys.push_back(AStatements[i]);
  };
  steps.OneByOne = [&](const TStatementBatch& ABatch, const std::function<void(int)>& AProgressInBatch) {
    size_t ran = 0;
    for (size_t i = ABatch.First; i < ABatch.End && !StopRequested(); ++i) {
      ExecuteDDL(AStatements[i]);
      AProgressInBatch(static_cast<int>(++ran));
    }
    return ran;
  };
  // A statement alone runs as it always did, its refusal handled there.
  steps.AloneOneByOne = true;
  return RunInBatches(AStatements, steps, AProgress);
}
