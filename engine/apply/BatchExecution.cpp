#include "EFirebirdError.h"
#include "UDBStructureUpdater.h"
#include "apply/StatementBatch.h"
#include "text/TextRules.h"

int TDBStructureUpdater::RunInBatches(const std::vector<std::string>& AStatements, const TBatchSteps& ASteps,
                                      const std::function<void(int)>& AProgress) {
  size_t next = 0;
  for (const TStatementBatch& batch : PlanBatches(AStatements, kApplyBatchLimits)) {
    if (StopRequested()) break;
    if (ASteps.Sending) ASteps.Sending(batch);
    bool applied = false;
    if (!ASteps.AloneOneByOne || batch.Count() > 1) {
      const std::string text = BatchStatement(AStatements, batch);
      try {
        if (!Trim(text).empty()) RunOnTarget(text);
        applied = true;
      } catch (const fb::EFirebirdError&) {
        // Much of DDL's work is done at commit, and a refused statement takes its whole block
        // back: the statements that fail are found one by one, each with its own message.
      }
    }
    if (applied) {
      if (ASteps.Applied) ASteps.Applied(batch);
      next = batch.End;
      AProgress(static_cast<int>(next));
      continue;
    }
    const size_t first = batch.First;
    next += ASteps.OneByOne(batch, [&](int ADone) { AProgress(static_cast<int>(first) + ADone); });
    if (next < batch.End) break;
  }
  return static_cast<int>(next);
}
