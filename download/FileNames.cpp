/*
 * Derives the names a download is stored under, and the URL text shown for it. Candidate names
 * come from a URL's last path segment or from a header's filename parameter. Every candidate
 * passes through BaseFileName, which keeps only the part after the last slash or backslash. It
 * returns empty for names that are blank, "." or "..", or that hold control characters. Other
 * helpers check that a relative name stays in its folder, end a folder with '/', name the partial
 * file and mask a URL's password.
 */
#include "FileNames.h"

#include "text/TextRules.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a '%' followed by two hex digits is decoded; "%zz" or a trailing "%4" is copied
    // unchanged. Example: "a%20b" gives "a b".
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

// NUL, the other C0 codes and DEL: a name holding one can move a terminal's cursor or hide a
// file from a listing.
bool HasControlCharacter(const std::string& AText) {
  for (unsigned char c : AText)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

}  // namespace

std::string BaseFileName(const std::string& AName) {
  size_t cut = AName.find_last_of("/\\");
  std::string name = cut == std::string::npos ? AName : AName.substr(cut + 1);
  // An empty result is the only signal of an unusable name.
  if (name.empty() || name == "." || name == ".." || HasControlCharacter(name)) return "";
  return name;
}

bool StaysInFolder(const std::string& AName) {
  if (!AName.empty() && (AName[0] == '/' || AName[0] == '\\')) return false;
  const bool driveLetter =
      AName.size() >= 2 && AName[1] == ':' &&
      ((AName[0] >= 'A' && AName[0] <= 'Z') || (AName[0] >= 'a' && AName[0] <= 'z'));
  if (driveLetter) return false;
  size_t start = 0;
  // Each segment between slashes or backslashes is tested. "a/../b" fails, while "..x" passes,
  // because a segment must equal ".." exactly.
  while (start <= AName.size()) {
    size_t end = AName.find_first_of("/\\", start);
    if (end == std::string::npos) end = AName.size();
    if (AName.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

std::string FileNameFromUrl(const std::string& AUrl) {
  std::string path = AUrl.substr(0, AUrl.find_first_of("?#"));
  size_t scheme = path.find("://");
  // Without a scheme, the whole text is the path. With one, the path starts at the first '/' after
  // the host, so a bare host gives no name.
  size_t start = scheme == std::string::npos ? 0 : path.find('/', scheme + 3);
  if (start == std::string::npos) return "";
  path = path.substr(start);
  if (path.empty() || path.back() == '/') return "";
  // Decoding first and reducing after means an escaped "/" cannot smuggle in a folder.
  return BaseFileName(PercentDecode(path.substr(path.rfind('/') + 1)));
}

std::optional<std::string> FileNameFromHeader(const std::string& AHeaderLine) {
  std::string lower = AHeaderLine;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const std::string key = "filename=";
  size_t at = lower.find(key);
  // "filename=" inside another parameter's name does not count ("xfilename=").
  while (at != std::string::npos && at > 0 && (IsLower(lower[at - 1]) || lower[at - 1] == '*'))
    at = lower.find(key, at + 1);
  if (at == std::string::npos) return std::nullopt;
  std::string value = AHeaderLine.substr(at + key.size());
  // Example: attachment; filename="a b.txt" gives a b.txt. An unquoted value ends at ';' and is
  // trimmed.
  if (!value.empty() && value[0] == '"') {
    size_t close = value.find('"', 1);
    value = value.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  } else {
    value = Trim(value.substr(0, value.find(';')));
  }
  return BaseFileName(value);
}

std::string DestinationFolder(const std::string& APasta) {
  std::string folder = Trim(APasta);
  // A blank APasta stays empty rather than becoming "/".
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string PartialFileName(const std::string& AFinalPath) { return AFinalPath + ".part"; }

std::string UrlForDisplay(const std::string& AUrl) {
  size_t scheme = AUrl.find("://");
  if (scheme == std::string::npos) return AUrl;
  size_t authorityEnd = AUrl.find_first_of("/?#", scheme + 3);
  // The '@' is looked for only before the path, so one in the path or query is not taken for
  // credentials.
  size_t at = AUrl.rfind('@', authorityEnd == std::string::npos ? std::string::npos : authorityEnd);
  if (at == std::string::npos || at < scheme + 3) return AUrl;
  size_t colon = AUrl.find(':', scheme + 3);
  if (colon == std::string::npos || colon > at) return AUrl;
  return AUrl.substr(0, colon + 1) + "***" + AUrl.substr(at);
}
