/*
 * Brings 8-bit font names to UTF-8 by way of wide characters, and shortens UTF-8 text without
 * splitting a character.
 */
#include "fontmanager/core/FontText.h"

#include "platform/text/CodePage.h"

namespace fontmanager {

namespace {

// The lead byte tells the sequence's length and each later byte carries six bits: U+00FC becomes
// 0xC3 0xBC. Surrogates must be resolved by the caller.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c < 0xE000; }

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string Utf8FromFontText(std::string_view text) {
  platform::WideString wide = platform::WideFromAnsi(text.data(), text.size());
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    char32_t c = static_cast<char16_t>(wide[i]);
    if (IsHighSurrogate(c) && i + 1 < wide.size() && IsLowSurrogate(static_cast<char16_t>(wide[i + 1]))) {
      // Joins both halves and moves `i` past the second, which would otherwise be handled again as
      // a lone one. 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(wide[++i]) - 0xDC00);
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      // A surrogate without its partner has no valid UTF-8 form, so the replacement character
      // stands in.
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::string FirstCharacters(std::string_view text, size_t count) {
  size_t end = 0;
  for (size_t characters = 0; end < text.size() && characters < count; ++characters) {
    // Takes a lead byte, then its continuation bytes, and counts them as one: "Über" cut to 1
    // character keeps 2 bytes.
    ++end;
    while (end < text.size() && IsContinuation(text[end])) ++end;
  }
  return std::string(text.substr(0, end));
}

}  // namespace fontmanager
