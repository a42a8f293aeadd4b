#pragma once

#include <string>
#include <vector>

namespace fb {

// SQL text with ":name" parameters turned into the positional "?" markers that the server
// takes, with the name behind each marker in order. A name may occur more than once.
// Colons inside string literals, quoted identifiers and comments are left alone.
// Names are returned upper-cased (ASCII), since parameters are looked up without regard
// to letter case.
struct TTranslatedSQL {
  std::string Text;
  std::vector<std::string> Names;
};

TTranslatedSQL TranslateNamedParams(const std::string& sql);

}  // namespace fb
