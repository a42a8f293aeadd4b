#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "sync/SyncRows.h"

// Packed rows (SyncRows.h) taken one after another.
class TRowStream {
 public:
  virtual ~TRowStream() = default;
  // The next row, valid until the next call; false after the last. Raises what reading raised.
  virtual bool Next(std::string_view& ARow) = 0;
};

// Rows read on a thread of their own, a few chunks ahead of the one who takes them: reading one
// side then overlaps with the other side's reading and with the writes, while no more than those
// few chunks are held.
class TBackgroundRows : public TRowStream {
 public:
  // Hands one chunk on and gives an empty one back in its place (one already taken, whose
  // memory serves again); false when the reader is to stop.
  using THandOn = std::function<bool(TRowChunk& AChunk)>;
  // Runs AProduce on a thread of its own; it hands its chunks on in order and returns at the
  // end (or when a hand-on says stop). What it raises is raised by Next in its turn.
  TBackgroundRows(std::function<void(const THandOn&)> AProduce, size_t AChunksAhead = 4);
  // Stops the producer at its next chunk and waits for it.
  ~TBackgroundRows() override;
  TBackgroundRows(const TBackgroundRows&) = delete;
  TBackgroundRows& operator=(const TBackgroundRows&) = delete;

  bool Next(std::string_view& ARow) override;

 private:
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::deque<TRowChunk> FQueue;
  std::vector<TRowChunk> FSpare;  // taken, cleared, for the reader to fill again
  size_t FChunksAhead;
  bool FEnded = false;
  bool FStopping = false;
  std::exception_ptr FError;
  TRowChunk FCurrent;
  TChunkReader FReader{{}};
  std::thread FThread;
};

// The rows of chunks a function gives one after another, on the caller's thread.
class TChunkRows : public TRowStream {
 public:
  // ANext fills its chunk with the next rows; false when there are none left.
  explicit TChunkRows(std::function<bool(TRowChunk&)> ANext) : FNext(std::move(ANext)) {}
  bool Next(std::string_view& ARow) override;

 private:
  std::function<bool(TRowChunk&)> FNext;
  TRowChunk FCurrent;
  TChunkReader FReader{{}};
};
