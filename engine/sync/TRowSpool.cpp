/*
 * Keeps appended chunks in memory until their bytes pass the limit; Spill then writes all of them
 * to a scratch file, and each later chunk goes straight there with its offset and size recorded.
 * Each Reader walks memory or the file from the first chunk with its own index.
 */
#include "sync/TRowSpool.h"

TRowSpool::TRowSpool(std::string AFolder, size_t AMemoryLimit)
    : FFolder(std::move(AFolder)), FMemoryLimit(AMemoryLimit) {}

TRowSpool::~TRowSpool() = default;

void TRowSpool::Append(const TRowChunk& AChunk) {
  // A chunk without rows adds nothing, so empty chunks are never stored.
  if (AChunk.Rows() == 0) return;
  FRows += static_cast<long long>(AChunk.Rows());
  if (!FFile) {
    FChunks.push_back(AChunk);
    FMemory += AChunk.Size();
    if (FMemory > FMemoryLimit) Spill();
    return;
  }
  // The offset is the file's size before the append, which is where the chunk's bytes begin.
  FStored.push_back({FFile->Size(), static_cast<std::uint32_t>(AChunk.Size())});
  FFile->Append(AChunk.Bytes().data(), AChunk.Size());
}

void TRowSpool::Spill() {
  FFile = std::make_unique<platform::TScratchFile>(FFolder);
  for (const TRowChunk& chunk : FChunks) {
    FStored.push_back({FFile->Size(), static_cast<std::uint32_t>(chunk.Size())});
    FFile->Append(chunk.Bytes().data(), chunk.Size());
  }
  FChunks.clear();
  FChunks.shrink_to_fit();
  FMemory = 0;
}

std::unique_ptr<TRowStream> TRowSpool::Reader() const {
  size_t next = 0;
  return std::make_unique<TChunkRows>([this, next](TRowChunk& AChunk) mutable {
    if (!FFile) {
      if (next >= FChunks.size()) return false;
      AChunk = FChunks[next++];
      return true;
    }
    if (next >= FStored.size()) return false;
    const TStored& stored = FStored[next++];
    AChunk.Bytes().resize(stored.Size);
    FFile->ReadAt(stored.Offset, AChunk.Bytes().data(), stored.Size);
    return true;
  });
}
