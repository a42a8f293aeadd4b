#include "HttpHeaders.h"

#include <charconv>

#include "text/TextRules.h"

namespace {

// A whole non-negative decimal number, or "*" (-1).
std::optional<int64_t> ParseBytePosition(const std::string& text) {
  if (text == "*") return -1;
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty() || value < 0)
    return std::nullopt;
  return value;
}

}  // namespace

std::optional<TContentRange> ParseContentRange(const std::string& AValue) {
  std::string value = Trim(AValue);
  if (!SameText(value.substr(0, 6), "bytes ")) return std::nullopt;
  value = Trim(value.substr(6));
  size_t slash = value.find('/');
  if (slash == std::string::npos) return std::nullopt;
  std::string span = value.substr(0, slash);
  auto total = ParseBytePosition(value.substr(slash + 1));
  if (!total) return std::nullopt;
  TContentRange range;
  range.Total = *total;
  if (span == "*") return range;
  size_t dash = span.find('-');
  if (dash == std::string::npos) return std::nullopt;
  auto first = ParseBytePosition(span.substr(0, dash));
  auto last = ParseBytePosition(span.substr(dash + 1));
  if (!first || !last || *first < 0 || *last < *first) return std::nullopt;
  range.First = *first;
  range.Last = *last;
  return range;
}

std::optional<int> ParseStatusLine(const std::string& ALine) {
  if (ALine.rfind("HTTP/", 0) != 0) return std::nullopt;
  size_t space = ALine.find(' ');
  if (space == std::string::npos || space + 4 > ALine.size()) return std::nullopt;
  int code = 0;
  auto [end, error] = std::from_chars(ALine.data() + space + 1, ALine.data() + space + 4, code);
  if (error != std::errc() || end != ALine.data() + space + 4) return std::nullopt;
  return code;
}

std::optional<std::pair<std::string, std::string>> SplitHeaderLine(const std::string& ALine) {
  size_t colon = ALine.find(':');
  if (colon == std::string::npos) return std::nullopt;
  return std::make_pair(Trim(ALine.substr(0, colon)), Trim(ALine.substr(colon + 1)));
}
