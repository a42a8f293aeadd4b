#include "EFirebirdError.h"
#include "TFbConnection.h"
#include "apply/KeyStatement.h"
#include "apply/CatalogQuery.h"
#include "text/TextRules.h"

void TDBStructureUpdater::RunOnTarget(const std::string& AStatement) {
  TCatalogQuery ddl(FTargetDB, AStatement, TCatalogQuery::kUnparameterised);
  ddl.Transaction().StartTransaction();
  ddl->ExecQuery();
  ddl.Transaction().Commit();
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
    return true;
  } catch (const fb::EFirebirdError& error) {
    // A statement the target refuses is reported and the run goes on with the next one.
    bool keyStatement = IsKeyStatement(AStatement);
    TContingencyOutcome outcome = TContingencyOutcome::NotCreated;
    std::string createdIndex;
    if (keyStatement) {
      DoLog("[AVISO CONFLITO] " + Format("AVISO PK/FK: %s | Motivo: %s", AStatement.c_str(),
                                         error.what()));
      outcome = EnsureContingencyIndex(AStatement, createdIndex);
    }
    // A key whose columns are at least indexed on the target is the intended warning.
    if (keyStatement && outcome != TContingencyOutcome::NotCreated)
      FContingencyKeys.push_back({AStatement, createdIndex});
    else
      FErrorsList.Add("FALHA DDL: " + OneLine(AStatement) + " | " + OneLine(error.what()));
    return false;
  }
}
