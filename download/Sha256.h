#pragma once

#include <string>

// The SHA-256 digest of a file's bytes, 64 lower-case hexadecimal digits. Raises
// EDownloadError when the file cannot be read.
std::string FileSha256(const std::string& APath);

// True for 64 hexadecimal digits of either case.
bool IsSha256Text(const std::string& AText);
