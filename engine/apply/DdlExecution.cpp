#include <algorithm>

#include "EFirebirdError.h"
#include "TFbConnection.h"
#include "TFbTransaction.h"
#include "apply/KeyStatement.h"
#include "apply/CatalogQuery.h"
#include "text/TextRules.h"

namespace {

// Statements that share one transaction, committed together: each commit is a disk sync on
// the server and a round trip, so fewer of them make the script faster; a group that fails
// runs again one statement per transaction to find the statements that fail.
constexpr size_t kStatementsPerGroup = 100;

}  // namespace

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
  size_t next = 0, logged = 0, done = 0;
  auto progress = [&](size_t ADone) {
    done = std::max(done, ADone);
    AProgress(static_cast<int>(done));
  };
  auto logUpTo = [&](size_t AIndex) {
    for (; logged <= AIndex; ++logged) DoLog("Executando DDL: " + AStatements[logged]);
  };
  while (next < AStatements.size() && !StopRequested()) {
    const size_t end = std::min(AStatements.size(), next + kStatementsPerGroup);
    size_t ran = next;
    bool failed = false;
    {
      fb::TFbTransaction group;
      ConfigureTransaction(group, FTargetDB);
      group.StartTransaction();
      for (; ran < end; ++ran) {
        if (ran > next && StopRequested()) break;
        logUpTo(ran);
        try {
          group.ExecuteImmediate(AStatements[ran]);
        } catch (const fb::EFirebirdError&) {
          // Found again below, statement by statement, with its own message.
          failed = true;
          break;
        }
        progress(ran + 1);
      }
      if (!failed) {
        try {
          group.Commit();
        } catch (const fb::EFirebirdError&) {
          // Much of DDL's work is done at commit: the statement that fails is found below.
          failed = true;
        }
      }
      // A group still active here failed: its object rolls it back, leaving nothing of it.
    }
    if (!failed) {
      for (size_t i = next; i < ran; ++i)
        if (IsKeyStatement(AStatements[i])) FAppliedKeys.push_back(AStatements[i]);
      next = ran;
      continue;
    }
    if (StopRequested()) break;
    for (size_t i = next; i < end && !StopRequested(); ++i) {
      logUpTo(i);
      ExecuteDDL(AStatements[i]);
      next = i + 1;
      progress(next);
    }
  }
  return static_cast<int>(next);
}
