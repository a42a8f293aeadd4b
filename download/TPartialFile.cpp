#include "TPartialFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "EDownloadError.h"
#include "platform/Platform.h"
#include "text/TextRules.h"

namespace {

std::string ValidatorPath(const std::string& APartial) { return APartial + ".validator"; }

}  // namespace

bool IsValidatorText(const std::string& AText) {
  if (AText.empty() || AText.size() > 256) return false;
  for (unsigned char c : AText)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

TPartialFile::TPartialFile(const std::string& APath)
    : FPath(APath), FValidatorPath(ValidatorPath(APath)) {
  Open("ab");
  std::error_code error;
  auto size = std::filesystem::file_size(FPath, error);
  FSize = error ? 0 : static_cast<int64_t>(size);
}

void TPartialFile::Open(const char* AMode) {
  FFile.reset(std::fopen(FPath.c_str(), AMode));
  if (!FFile) {
    const int error = errno;
    throw EDownloadError(Format("Não foi possível abrir o arquivo: %s. %s", FPath.c_str(), std::strerror(error)),
                         error);
  }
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

std::optional<std::string> TPartialFile::Validator() const {
  std::optional<std::string> text = ReadFileBytes(FValidatorPath);
  if (!text) return std::nullopt;
  std::string validator = TrimRight(*text);
  if (!IsValidatorText(validator)) return std::nullopt;
  return validator;
}

void TPartialFile::KeepValidator(const std::string& AValidator) const {
  // The old one goes first: should the new one not be written, nothing vouches for the file.
  std::error_code error;
  std::filesystem::remove(FValidatorPath, error);
  if (IsValidatorText(AValidator))
    std::ofstream(FValidatorPath, std::ios::binary | std::ios::trunc) << AValidator << "\n";
}

void TPartialFile::Delete(const std::string& APath) {
  std::error_code error;
  // A validator left behind would only be replaced by the next first answer.
  std::filesystem::remove(ValidatorPath(APath), error);
  std::filesystem::remove(APath, error);
  if (error) throw EDownloadError(Format("Não foi possível excluir o arquivo: %s", APath.c_str()));
}
