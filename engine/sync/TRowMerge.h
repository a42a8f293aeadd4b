#pragma once

#include <functional>
#include <string>

#include "sync/TKeyOrder.h"
#include "sync/TRowStream.h"
#include "sync/TRowWriter.h"

// What a merge found, row by row of the master.
struct TMergeCounts {
  long long Fresh = 0;    // no target row has its key
  long long Changed = 0;  // the target's row (or one of its rows) under its key holds other bytes
  long long Same = 0;     // every target row under its key holds the same bytes
  long long TargetOnly = 0;  // target rows whose key the master lacks: they stay
  long long Done = 0;        // master rows gone through
  bool Stopped = false;      // a stop request ended it early
};

// Brings a target table to the master's rows by merging both sides' rows, each in the same key
// order (TKeyOrder): the rows the target lacks are written as new, those it holds with other
// bytes are written again under their key, the equal ones are left alone; only the rows around
// the current key are held. Without the target's rows (they cannot be compared, their types
// differing from the master's) every master row is written again under its key.
//
// Two master rows with the same key raise (RaiseRepeatedKey) before either is written: the merge
// looks one row ahead. The writes are committed (retaining) every ACommitRows rows, each commit
// reported; a stop request ends the merge between statements, what was queued written first.
class TRowMerge {
 public:
  struct TEvents {
    std::function<bool()> StopRequested;
    std::function<void(long long AWritten)> OnCommitted;
    std::function<void(const TMergeCounts& ACounts)> OnProgress;  // now and then
  };

  // ANewRowsInserted: a row the target lacks goes in with INSERT rather than UPDATE OR INSERT,
  // which is right only when no key the merge finds missing can match a target row on the server.
  // AWriter is asked for the writer when the first row is to be written: a merge that writes
  // nothing prepares no statement.
  TRowMerge(const TSyncTable& ATable, const TKeyOrder& AOrder, std::function<TRowWriter&()> AWriter,
            fb::TFbTransaction& ATransaction, long long ACommitRows, bool ANewRowsInserted,
            TEvents AEvents);

  // Raises what reading, writing or committing raises; what was committed before stays.
  TMergeCounts Run(TRowStream& AMaster, TRowStream* ATarget);

 private:
  void Write(TRowWriter::TKind AKind, std::string_view ARow);
  void Commit();

  const TSyncTable& FTable;
  const TKeyOrder& FOrder;
  std::function<TRowWriter&()> FWriter;
  TRowWriter* FOpenWriter = nullptr;
  fb::TFbTransaction& FTransaction;
  long long FCommitRows;
  bool FNewRowsInserted;
  TEvents FEvents;
  long long FHanded = 0;  // rows given to the writer
};
