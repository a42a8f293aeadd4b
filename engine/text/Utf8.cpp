/*
 * Converts between byte encodings. It checks UTF-8 for well-formedness, encodes code points as
 * UTF-8, reads Windows-1252 and UTF-16 into UTF-8, writes UTF-16 back, and strips or adds a
 * byte-order mark. AppendUtf8 is the one encoder the readers share. DecodeByteOrderMark and
 * EncodeWithByteOrderMark undo each other for the three marks.
 */
#include "Utf8.h"

namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of Windows-1252 equals Latin-1.
constexpr unsigned kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

bool IsValidUtf8(const std::string& text) {
  // RFC 3629, section 4: the second byte's range depends on the lead byte, which rules out
  // overlong forms, the surrogates U+D800 to U+DFFF and everything past U+10FFFF.
  const size_t size = text.size();
  size_t i = 0;
  while (i < size) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // The lead byte sets how many continuation bytes follow and the range its second byte must
    // fall in. E0 needs A0 to BF, which rules out overlong three-byte forms, and ED allows at most
    // 9F, which rules out surrogates; F0 and F4 bound four-byte forms the same way.
    size_t extra;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;  // a continuation byte, C0, C1 or F5 to FF
    }
    // Fewer bytes remain than the lead needs. E2 82 at the very end leaves 2 bytes from i against
    // an extra of 2, so the sequence is cut short.
    if (size - i <= extra) return false;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (second < low || second > high) return false;
    // Bytes past the second need only the 10xxxxxx continuation pattern.
    for (size_t k = 2; k <= extra; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    // Two bytes carry 11 bits: U+00E9 becomes C3 A9 (0xC0 | 0x03, then 0x80 | 0x29).
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string Windows1252ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    // Only 0x80 to 0x9F go through the table, indexed from 0; every other byte is its own code
    // point.
    AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : b);
  }
  return out;
}

std::string ToDisplayText(const std::string& bytes) {
  return IsValidUtf8(bytes) ? bytes : Windows1252ToUtf8(bytes);
}

std::string Utf16ToUtf8(const std::string& bytes, bool bigEndian) {
  std::string out;
  // An odd trailing byte is dropped, since the loop needs both bytes of a unit.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    auto b0 = static_cast<unsigned char>(bytes[i]), b1 = static_cast<unsigned char>(bytes[i + 1]);
    unsigned unit = bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
    if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
      auto c0 = static_cast<unsigned char>(bytes[i + 2]), c1 = static_cast<unsigned char>(bytes[i + 3]);
      unsigned low = bigEndian ? (c0 << 8 | c1) : (c1 << 8 | c0);
      if (low >= 0xDC00 && low < 0xE000) {
        // A high surrogate followed by a low one forms one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = U+1F600.
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, unit);
  }
  return out;
}


std::string Utf8ToUtf16(const std::string& text, bool bigEndian) {
  std::string out;
  auto unit = [&](unsigned u) {
    char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  };
  size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    unsigned code = c;
    // The lead byte alone gives the sequence length, and the mask keeps its payload bits (0x1F,
    // 0x0F or 0x07). The input is taken as valid UTF-8, and a sequence cut short at the end uses
    // only the bytes that are there.
    size_t extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    if (extra > 0) code = c & (0x3F >> extra);
    for (size_t k = 1; k <= extra && i + k < text.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += extra + 1;
    if (code >= 0x10000) {
      code -= 0x10000;
      // U+1F600 minus 0x10000 is 0xF600, which splits into D83D and DE00.
      unit(0xD800 + (code >> 10));
      unit(0xDC00 + (code & 0x3FF));
    } else {
      unit(code);
    }
  }
  return out;
}

TDecodedText DecodeByteOrderMark(const std::string& bytes) {
  // rfind at position 0 tests for a prefix; the UTF-8 mark is checked first.
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return {bytes.substr(3), TByteOrderMark::Utf8};
  if (bytes.rfind("\xFF\xFE", 0) == 0)
    return {Utf16ToUtf8(bytes.substr(2), false), TByteOrderMark::Utf16LittleEndian};
  if (bytes.rfind("\xFE\xFF", 0) == 0)
    return {Utf16ToUtf8(bytes.substr(2), true), TByteOrderMark::Utf16BigEndian};
  return {bytes, TByteOrderMark::None};
}

std::string EncodeWithByteOrderMark(const std::string& text, TByteOrderMark mark) {
  switch (mark) {
    case TByteOrderMark::Utf8: return "\xEF\xBB\xBF" + text;
    case TByteOrderMark::Utf16LittleEndian: return "\xFF\xFE" + Utf8ToUtf16(text, false);
    case TByteOrderMark::Utf16BigEndian: return "\xFE\xFF" + Utf8ToUtf16(text, true);
    case TByteOrderMark::None: break;
  }
  return text;
}
