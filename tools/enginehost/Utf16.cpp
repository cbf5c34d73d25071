/*
 * Converts text between UTF-8 and UTF-16 one code point at a time. A strict decoder feeds both
 * conversions to UTF-16, which differ only in what they do when it refuses a sequence: one throws,
 * the other substitutes a replacement character and goes on. The way back joins surrogate pairs
 * before encoding and cannot fail on malformed text.
 */
#include "tools/enginehost/Utf16.h"

#include <stdexcept>

namespace sonvel {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point at text[pos], advancing pos; false for a malformed,
// overlong or surrogate sequence.
bool DecodeUtf8(std::string_view text, size_t& pos, char32_t& code) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(pos);
  size_t extra = 0;
  if (lead < 0x80) {
    extra = 0;
  } else if (lead >= 0xC2 && lead < 0xE0) {
    // 0xC0 and 0xC1 are left out because they could only start overlong forms, and leads from 0xF5
    // up would pass U+10FFFF.
    extra = 1;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    extra = 2;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    extra = 3;
  } else {
    return false;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (extra >= text.size() - pos) return false;
  // The shifted mask keeps the payload bits of the lead: 0x1F, 0x0F or 0x07 for one, two or three
  // following bytes. E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
  code = extra == 0 ? lead : lead & (0x3F >> extra);
  for (size_t i = 1; i <= extra; ++i) {
    unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) return false;
    code = code << 6 | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  // The position moves only on success; both callers rely on it still marking the bad byte after a
  // failure.
  pos += extra + 1;
  return true;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Above U+FFFF the code is split into ten-bit halves: U+1F600 leaves 0xF600, which gives D83D
// DE00.
void AppendUtf16(Utf16String& out, char32_t code) {
  if (code < 0x10000) {
    out += static_cast<WCHAR>(code);
  } else {
    code -= 0x10000;
    out += static_cast<WCHAR>(0xD800 + (code >> 10));
    out += static_cast<WCHAR>(0xDC00 + (code & 0x3FF));
  }
}

}  // namespace

Utf16String Utf16FromUtf8(std::string_view text) {
  Utf16String out;
  // Enough for any input, since no sequence yields more UTF-16 units than it has bytes.
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t code = 0;
    size_t start = pos;
    if (!DecodeUtf8(text, pos, code)) throw std::runtime_error("not UTF-8 text (byte " + std::to_string(start) + ")");
    AppendUtf16(out, code);
  }
  return out;
}

Utf16String Utf16FromUtf8Lenient(std::string_view text) {
  Utf16String out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t code = 0;
    if (!DecodeUtf8(text, pos, code)) {
      code = kReplacement;
      // Skips a single byte, so decoding resumes at the very next one: a euro sign cut to E2 82
      // yields two replacement characters.
      ++pos;
    }
    AppendUtf16(out, code);
  }
  return out;
}

std::string Utf8FromUtf16(const WCHAR* text, size_t length) {
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    char32_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // The increment consumes the low surrogate, so the loop does not meet it again as an
      // unpaired one.
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[++i] - 0xDC00));
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

std::string Utf8FromUtf16(const WCHAR* zeroEnded) {
  // A null pointer counts as empty text, which lets callers pass on optional names unchecked.
  if (zeroEnded == nullptr) return {};
  size_t length = 0;
  while (zeroEnded[length] != 0) ++length;
  return Utf8FromUtf16(zeroEnded, length);
}

}  // namespace sonvel
