#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "sync/SyncRows.h"
#include "sync/TRowStream.h"

// Rows written once, then read back any number of times, by several readers at once: held in
// memory up to a limit, and beyond it, all of them, in a scratch file of the folder given
// (platform::TScratchFile), which is gone with the spool.
class TRowSpool {
 public:
  TRowSpool(std::string AFolder, size_t AMemoryLimit);
  ~TRowSpool();

  // Adds a chunk's rows at the end. Raises std::runtime_error when the scratch file cannot be
  // made or written.
  void Append(const TRowChunk& AChunk);
  long long Rows() const { return FRows; }
  bool OnDisk() const { return FFile != nullptr; }
  // A reader of every row in order, on the caller's thread; the spool must outlive it and be
  // written no more meanwhile.
  std::unique_ptr<TRowStream> Reader() const;

 private:
  void Spill();

  std::string FFolder;
  size_t FMemoryLimit;
  size_t FMemory = 0;
  long long FRows = 0;
  std::vector<TRowChunk> FChunks;  // while in memory
  std::unique_ptr<platform::TScratchFile> FFile;
  struct TStored {
    std::uint64_t Offset;
    std::uint32_t Size;
  };
  std::vector<TStored> FStored;  // the chunks in the file
};
