#include "DatabaseName.h"

#include <filesystem>

namespace fb {

namespace {

std::string Trimmed(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
  return text.substr(begin, end - begin);
}

// The file a name reaches on this machine: a local server prefix set aside, the path
// resolved when it exists. Names of other hosts stay as they are.
std::string LocalFile(const std::string& AName) {
  std::string name = Trimmed(AName);
  for (const char* prefix : {"inet://localhost/", "inet://127.0.0.1/"}) {
    if (name.rfind(prefix, 0) == 0) {
      name = name.substr(std::string(prefix).size());
      break;
    }
  }
  for (const std::string host : {"localhost", "127.0.0.1"}) {
    if (name.rfind(host, 0) != 0) continue;
    size_t colon = name.find(':', host.size());
    bool portOnly = colon != std::string::npos &&
                    (colon == host.size() || name[host.size()] == '/');
    if (portOnly) name = name.substr(colon + 1);
    break;
  }
  std::error_code error;
  auto canonical = std::filesystem::canonical(name, error);
  return error ? name : canonical.string();
}

}  // namespace

bool IsServerDatabaseName(const std::string& ADatabaseName) {
  std::string name = Trimmed(ADatabaseName);
  if (name.rfind("\\\\", 0) == 0) return true;
  if (name.find("://") != std::string::npos) return true;
  size_t colon = name.find(':');
  // "C:\..." is a drive letter; a colon further on ends a server part.
  return colon != std::string::npos && colon >= 2;
}

bool SameDatabase(const std::string& AFirst, const std::string& ASecond) {
  if (Trimmed(AFirst).empty() || Trimmed(ASecond).empty()) return false;
  return Trimmed(AFirst) == Trimmed(ASecond) || LocalFile(AFirst) == LocalFile(ASecond);
}

}  // namespace fb
