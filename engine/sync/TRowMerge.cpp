/*
 * Merges the master's key-ordered rows with the target's. Run walks both streams holding one
 * master row with the next read ahead, skips target rows with smaller keys, compares the bytes of
 * rows under the same key, and hands what must be written to Write. Write asks AWriter for the
 * writer only at the first row and queues the row. After every FCommitRows rows handed, it commits
 * retaining through Commit, which flushes the writer's queue first so that the commit covers it.
 */
#include "sync/TRowMerge.h"

#include "TFbTransaction.h"
#include "sync/TMasterRows.h"

namespace {

// Progress is reported every this many master rows.
constexpr long long kProgressRows = 4096;

}  // namespace

TRowMerge::TRowMerge(const TSyncTable& ATable, const TKeyOrder& AOrder,
                     std::function<TRowWriter&()> AWriter, fb::TFbTransaction& ATransaction,
                     long long ACommitRows, bool ANewRowsInserted, TEvents AEvents)
    : FTable(ATable),
      FOrder(AOrder),
      FWriter(std::move(AWriter)),
      FTransaction(ATransaction),
      FCommitRows(ACommitRows),
      FNewRowsInserted(ANewRowsInserted),
      FEvents(std::move(AEvents)) {}

void TRowMerge::Write(TRowWriter::TKind AKind, std::string_view ARow) {
  if (!FOpenWriter) FOpenWriter = &FWriter();
  FOpenWriter->Add(AKind, ARow);
  if (++FHanded % FCommitRows == 0) Commit();
}

void TRowMerge::Commit() {
  FOpenWriter->Flush();
  FTransaction.CommitRetaining();
  if (FEvents.OnCommitted) FEvents.OnCommitted(FHanded);
}

TMergeCounts TRowMerge::Run(TRowStream& AMaster, TRowStream* ATarget) {
  TMergeCounts counts;
  // The current master row is held while the next is read: its key must not come again.
  std::string current, next;
  TRowFields currentFields, nextFields, targetFields;
  std::string_view row, target;
  bool haveCurrent = AMaster.Next(row);
  if (haveCurrent) current.assign(row);
  currentFields.Parse(current);
  bool haveTarget = ATarget && ATarget->Next(target);
  if (haveTarget) targetFields.Parse(target);
  auto nextTarget = [&] {
    haveTarget = ATarget->Next(target);
    if (haveTarget) targetFields.Parse(target);
  };
  while (haveCurrent) {
    if (FEvents.StopRequested && FEvents.StopRequested()) {
      counts.Stopped = true;
      break;
    }
    const bool haveNext = AMaster.Next(row);
    if (haveNext) {
      next.assign(row);
      nextFields.Parse(next);
      if (FOrder.Compare(currentFields, nextFields) == 0)
        RaiseRepeatedKey(FTable, FOrder, nextFields);
    }
    if (!ATarget) {
      Write(TRowWriter::TKind::Upsert, current);
      ++counts.Changed;
    } else {
      // Target rows with smaller keys have no master row. With master keys 1, 3 and target keys 1,
      // 2, 3, 4, key 2 is counted here and key 4 after the loop.
      while (haveTarget && FOrder.Compare(targetFields, currentFields) < 0) {
        ++counts.TargetOnly;
        nextTarget();
      }
      if (haveTarget && FOrder.Compare(targetFields, currentFields) == 0) {
        // A key the target holds twice is the same only when every one of its rows is.
        bool same = true;
        for (; haveTarget && FOrder.Compare(targetFields, currentFields) == 0; nextTarget())
          same = same && target == current;
        if (same) {
          ++counts.Same;
        } else {
          Write(TRowWriter::TKind::Upsert, current);
          ++counts.Changed;
        }
      } else {
        Write(FNewRowsInserted ? TRowWriter::TKind::Insert : TRowWriter::TKind::Upsert, current);
        ++counts.Fresh;
      }
    }
    if (++counts.Done % kProgressRows == 0 && FEvents.OnProgress) FEvents.OnProgress(counts);
    // After the last row, next is empty and haveNext is false, so the loop ends.
    current.swap(next);
    // The views point into the bytes of the string they were parsed from.
    currentFields.Parse(current);
    haveCurrent = haveNext;
  }
  // A stopped merge has not reached the target rows left, so they are not counted.
  if (!counts.Stopped)
    for (; haveTarget; nextTarget()) ++counts.TargetOnly;
  if (FOpenWriter) FOpenWriter->Flush();
  if (FEvents.OnProgress) FEvents.OnProgress(counts);
  return counts;
}
