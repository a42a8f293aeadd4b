#include "TPartialFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "EDownloadError.h"
#include "platform/Platform.h"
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
  // A reserve no download takes (a twentieth of the disk, at most 64 MiB), so that the
  // database and the system beside the files keep room to work.
  constexpr int64_t kMaxReserve = int64_t{64} << 20;
  const auto disk = platform::DiskSpaceOf(FFile.get());
  if (!disk) return -1;
  return std::max<int64_t>(disk->Free - std::min(kMaxReserve, disk->Size / 20), 0);
}
