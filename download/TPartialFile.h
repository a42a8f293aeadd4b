#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

// The partial file of a transfer, open for appending: created empty when missing, kept as it is
// when present (a resume). Closed by its destructor. Raises EDownloadError, with the system's errno, when it
// cannot be opened; Append reports a failed write by its result.
//
// Beside it, in "<partial>.validator", the validator of the answer its bytes began with (its
// ETag, else its Last-Modified): a later transfer continues the file only from that same
// version of it (If-Range), never splicing two versions into one.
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

  // The validator kept beside the file; nothing when there is none or it is not one a
  // request may carry (see IsValidatorText).
  std::optional<std::string> Validator() const;
  // Keeps the validator of the answer the file now begins with; empty: the answer had none,
  // and a later transfer starts the file again. A validator that cannot be kept is no error:
  // the later transfer then starts again too.
  void KeepValidator(const std::string& AValidator) const;
  // Deletes the partial file of that path and its validator. Raises EDownloadError ("Não foi
  // possível excluir o arquivo: %s") when the partial file stays.
  static void Delete(const std::string& APath);

 private:
  struct TCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  void Open(const char* AMode);

  std::string FPath;
  std::string FValidatorPath;
  std::unique_ptr<std::FILE, TCloser> FFile;
  int64_t FSize = 0;
};

// An ETag or a date as a request's If-Range may carry it: 1 to 256 printable ASCII characters,
// so that nothing read from a server or a file can add a line to a request.
bool IsValidatorText(const std::string& AText);
