#pragma once

#include <cstdint>
#include <cstdio>

// What a transfer may still write on the disk that holds AFile: the space free for ordinary
// users less a reserve that no download takes (a twentieth of the disk, at most 64 MiB), so
// that the database and the system beside the files keep room to work. -1 when the disk does
// not say. The one platform-specific piece of the downloader.
int64_t RoomOnDisk(std::FILE* AFile);
