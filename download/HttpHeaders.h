#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The few parts of an HTTP answer's header that a transfer acts on.

// "Content-Range: bytes 100-199/200" or "bytes */200"; -1 for a part the server left out
// ("*").
struct TContentRange {
  int64_t First = -1;
  int64_t Last = -1;
  int64_t Total = -1;
};
std::optional<TContentRange> ParseContentRange(const std::string& AValue);

// The status code of a status line ("HTTP/1.1 206 Partial Content", "HTTP/2 200"); nothing
// when the line is not one.
std::optional<int> ParseStatusLine(const std::string& ALine);

// Splits "Name: value" into its name and trimmed value; nothing for a line without a colon.
std::optional<std::pair<std::string, std::string>> SplitHeaderLine(const std::string& ALine);
