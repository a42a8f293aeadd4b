#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// The partial file of a transfer, open for appending: created empty when missing, kept as it is
// when present (a resume). Closed by its destructor. Raises EDownloadError when it cannot be
// opened; Append reports a failed write by its result.
class TPartialFile {
 public:
  explicit TPartialFile(const std::string& APath);

  const std::string& Path() const { return FPath; }
  // The bytes in the file (at opening: what an earlier transfer left).
  int64_t Size() const { return FSize; }
  // Empties the file: what it held is not the start of the answer that follows.
  void Truncate();
  // Writes the block at the end, unbuffered so that what arrived is on disk when the transfer
  // ends early. False (errno set) when the block could not be written whole.
  bool Append(const char* AData, size_t ASize);
  // What may still be written on the file's disk: the space free for ordinary users less a
  // reserve the downloads leave; -1 when the disk does not say.
  int64_t RoomLeft() const;
  void Close() { FFile.reset(); }

 private:
  struct TCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  void Open(const char* AMode);

  std::string FPath;
  std::unique_ptr<std::FILE, TCloser> FFile;
  int64_t FSize = 0;
};
