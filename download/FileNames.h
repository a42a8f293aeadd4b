#pragma once

#include <optional>
#include <string>

// The rules that turn a row of the download list into file paths.

// The last component of a name given by someone else (a server, an address): everything up to
// the last "/" or "\" dropped. Empty when nothing usable is left: "", "." and ".." are refused,
// and so is a name holding a control character (codes below 0x20, and DEL).
std::string BaseFileName(const std::string& AName);

// Whether a row's own file name stays inside the row's folder. It may name a subfolder, but an
// absolute name ("/x", "\x", "C:x") and a name with a ".." component are refused; "/" and "\"
// both separate components, as they do on Windows.
bool StaysInFolder(const std::string& AName);

// The last part of an address's path, without query or fragment, with its %XX escapes decoded,
// reduced by BaseFileName. Empty when the path ends with "/" or has no part at all.
std::string FileNameFromUrl(const std::string& AUrl);

// The name a server gives after "filename=" in one header line (quoted or not), reduced by
// BaseFileName; nothing when the line has no such name. "filename*=" is not read.
std::optional<std::string> FileNameFromHeader(const std::string& AHeaderLine);

// The folder trimmed, ending with the path separator; empty (the current directory) when the
// folder is empty.
std::string DestinationFolder(const std::string& APasta);

// Where a transfer writes until the file is complete: the final path followed by ".part".
std::string PartialFileName(const std::string& AFinalPath);

// An address as it may be shown or logged: a password in it ("http://user:secret@host/")
// replaced by "***".
std::string UrlForDisplay(const std::string& AUrl);
