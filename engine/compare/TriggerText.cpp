#include "compare/TriggerText.h"

#include "text/TextRules.h"
#include "text/Utf8.h"

namespace {

bool IsIdentifierChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '_' || c == '$';
}

// A no-break space is the byte A0 in the single-byte character sets and C2 A0 in UTF-8;
// only the form that matches the text's encoding is replaced, so that UTF-8 letters whose
// second byte is A0 stay intact.
std::string ReplaceNoBreakSpaces(const std::string& text) {
  if (IsValidUtf8(text)) return ReplaceAll(text, "\xC2\xA0", " ");
  return ReplaceAll(text, "\xA0", " ");
}

std::string ReplaceCharLength(const std::string& text) {
  static const std::string kWord = "CHAR_LENGTH";
  std::string out;
  size_t i = 0, n = text.size();
  while (i < n) {
    char c = text[i];
    if (c == '\'' || c == '"') {
      size_t end = i + 1;
      while (end < n && text[end] != c) ++end;
      end = end < n ? end + 1 : n;
      out.append(text, i, end - i);
      i = end;
    } else if (c == '-' && i + 1 < n && text[i + 1] == '-') {
      size_t end = text.find('\n', i);
      end = end == std::string::npos ? n : end;
      out.append(text, i, end - i);
      i = end;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      size_t end = text.find("*/", i + 2);
      end = end == std::string::npos ? n : end + 2;
      out.append(text, i, end - i);
      i = end;
    } else if (IsIdentifierChar(c)) {
      size_t end = i;
      while (end < n && IsIdentifierChar(text[end])) ++end;
      std::string word = text.substr(i, end - i);
      out += SameText(word, kWord) ? "STRLEN" : word;
      i = end;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

}  // namespace

std::string TriggerEventText(long ACode) {
  switch (ACode) {
    case 1: return "BEFORE INSERT";
    case 2: return "AFTER INSERT";
    case 3: return "BEFORE UPDATE";
    case 4: return "AFTER UPDATE";
    case 5: return "BEFORE DELETE";
    case 6: return "AFTER DELETE";
    case 17: return "BEFORE INSERT OR UPDATE";
    case 18: return "AFTER INSERT OR UPDATE";
    case 25: return "BEFORE INSERT OR DELETE";
    case 26: return "AFTER INSERT OR DELETE";
    case 27: return "BEFORE UPDATE OR DELETE";
    case 28: return "AFTER UPDATE OR DELETE";
    case 113: return "BEFORE INSERT OR UPDATE OR DELETE";
    case 114: return "AFTER INSERT OR UPDATE OR DELETE";
    default: return "";
  }
}

std::string RewriteTriggerSource(const std::string& ASource) {
  return Trim(ReplaceCharLength(ReplaceNoBreakSpaces(ASource)));
}
