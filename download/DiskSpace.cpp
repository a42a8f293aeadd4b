/*
 * Reports a disk's writable room from the filesystem's block counts.
 */
#include "DiskSpace.h"

#include <sys/statvfs.h>

#include <algorithm>

namespace {
constexpr int64_t kMaxReserve = int64_t{64} << 20;
}

int64_t RoomOnDisk(std::FILE* AFile) {
  struct statvfs disk {};
  if (!AFile || fstatvfs(fileno(AFile), &disk) != 0) return -1;
  const auto unit = static_cast<int64_t>(disk.f_frsize);
  const int64_t free = static_cast<int64_t>(disk.f_bavail) * unit;
  // Example: a 1 GiB disk reserves about 51 MiB, and any disk over 1280 MiB reserves the 64 MiB
  // cap.
  const int64_t reserve = std::min(kMaxReserve, static_cast<int64_t>(disk.f_blocks) * unit / 20);
  return std::max<int64_t>(free - reserve, 0);
}
