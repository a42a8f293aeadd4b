/*
 * Runs a producer on its own thread that hands chunks into a queue held to FChunksAhead, getting
 * back a spare chunk taken earlier so its memory is reused. When Next runs out of rows in the
 * current chunk, it recycles that chunk into the spares and takes the queue's front. The mutex
 * guards the queue, the spares and the flags; the condition variable wakes both sides.
 */
#include "sync/TRowStream.h"

TBackgroundRows::TBackgroundRows(std::function<void(const THandOn&)> AProduce, size_t AChunksAhead)
    : FChunksAhead(std::max<size_t>(1, AChunksAhead)) {
  FThread = std::thread([this, produce = std::move(AProduce)] {
    std::exception_ptr error;
    try {
      produce([this](TRowChunk& chunk) {
        std::unique_lock<std::mutex> lock(FMutex);
        // The producer blocks while the queue is full, until Next takes a chunk or the destructor
        // asks it to stop.
        FChanged.wait(lock, [this] { return FStopping || FQueue.size() < FChunksAhead; });
        if (FStopping) return false;
        FQueue.push_back(std::move(chunk));
        chunk = TRowChunk();
        if (!FSpare.empty()) {
          chunk = std::move(FSpare.back());
          FSpare.pop_back();
        }
        FChanged.notify_all();
        return true;
      });
    } catch (const std::exception&) {
      // Raised again on the taker's thread, by Next, once the rows before it are taken.
      error = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(FMutex);
    FError = error;
    FEnded = true;
    FChanged.notify_all();
  });
}

TBackgroundRows::~TBackgroundRows() {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    // This wakes a producer waiting for room in the queue; its hand-on then returns false.
    FStopping = true;
    FChanged.notify_all();
  }
  FThread.join();
}

bool TBackgroundRows::Next(std::string_view& ARow) {
  while (!FReader.Next(ARow)) {
    std::unique_lock<std::mutex> lock(FMutex);
    FChanged.wait(lock, [this] { return !FQueue.empty() || FEnded; });
    if (FQueue.empty()) {
      if (FError) std::rethrow_exception(FError);
      return false;
    }
    FCurrent.Clear();
    FSpare.push_back(std::move(FCurrent));
    FCurrent = std::move(FQueue.front());
    FQueue.pop_front();
    FChanged.notify_all();
    FReader = TChunkReader(FCurrent.Bytes());
  }
  return true;
}

bool TChunkRows::Next(std::string_view& ARow) {
  while (!FReader.Next(ARow)) {
    FCurrent.Clear();
    if (!FNext(FCurrent)) return false;
    FReader = TChunkReader(FCurrent.Bytes());
  }
  return true;
}
