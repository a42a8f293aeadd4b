#include "TPartialFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "DiskSpace.h"
#include "EDownloadError.h"
#include "text/TextRules.h"

TPartialFile::TPartialFile(const std::string& APath) : FPath(APath) {
  Open("ab");
  std::error_code error;
  auto size = std::filesystem::file_size(FPath, error);
  FSize = error ? 0 : static_cast<int64_t>(size);
}

void TPartialFile::Open(const char* AMode) {
  FFile.reset(std::fopen(FPath.c_str(), AMode));
  if (!FFile)
    throw EDownloadError(Format("Não foi possível abrir o arquivo: %s. %s", FPath.c_str(), std::strerror(errno)));
  std::setvbuf(FFile.get(), nullptr, _IONBF, 0);
}

void TPartialFile::Truncate() {
  Open("wb");
  FSize = 0;
}

bool TPartialFile::Append(const char* AData, size_t ASize) {
  if (!FFile) return false;
  size_t written = std::fwrite(AData, 1, ASize, FFile.get());
  FSize += static_cast<int64_t>(written);
  return written == ASize;
}

int64_t TPartialFile::RoomLeft() const {
  return RoomOnDisk(FFile.get());
}
