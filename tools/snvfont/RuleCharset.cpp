/*
 * Converts rule text between UTF-8 sources and Windows-1252 bytes, one character or escape at a
 * time. Both directions rest on the same table for 0x80-0x9F and the same escape test, so text
 * written by Cp1252ToSource reads back to the same bytes. SourceCharacterIndices repeats the walk
 * of SourceToCp1252 to tie its output bytes to source columns, so the two loops must advance
 * alike.
 */
#include "tools/snvfont/RuleCharset.h"

#include <cstdio>

namespace snvfont {

namespace {

// Code points of the bytes 0x80-0x9F; 0 where the code page has none.
constexpr uint16_t HighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "\x{HH}" at text[i]: the byte, or -1.
int EscapeAt(std::string_view text, size_t i) {
  // The length test comes first so that the fixed offsets up to i + 5 stay inside the text; i must
  // not lie past its end.
  if (text.size() - i < 6 || text.compare(i, 3, "\\x{") != 0 || text[i + 5] != '}') return -1;
  int high = HexValue(text[i + 3]), low = HexValue(text[i + 4]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// One UTF-8 sequence at text[i]; length 0 when it is malformed.
uint32_t DecodeUtf8(std::string_view text, size_t i, size_t& length) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(text[i + k]); };
  uint8_t lead = byte(0);
  length = 0;
  // The lead byte fixes the sequence length; a continuation byte or 0xF8 and above gives 0 and is
  // refused.
  size_t need = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  if (need == 0 || text.size() - i < need) return 0;
  uint32_t cp = need == 1 ? lead : need == 2 ? (lead & 0x1Fu) : need == 3 ? (lead & 0x0Fu) : (lead & 0x07u);
  for (size_t k = 1; k < need; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (byte(k) & 0x3Fu);
  }
  static constexpr uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, such as C0 80 for 0, along with surrogates and values past the Unicode
  // range.
  if (cp < smallest[need] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  length = need;
  return cp;
}

// Writes three bytes at most, so cp must be below 0x10000; the largest that Cp1252ToUnicode
// returns is 0x2122.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool NeedsEscape(uint8_t byte) {
  if (byte == '\t') return false;
  return byte < 0x20 || byte == 0x7F || byte == 0xA0 || byte == 0xAD || !Cp1252ToUnicode(byte);
}

}  // namespace

std::optional<uint32_t> Cp1252ToUnicode(uint8_t byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  uint16_t cp = HighControls[byte - 0x80];
  if (cp == 0) return std::nullopt;
  return cp;
}

std::optional<uint8_t> UnicodeToCp1252(uint32_t codePoint) {
  // Code points 0x80-0x9F are left out: these are controls in Unicode, while the bytes of those
  // values stand for other characters.
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<uint8_t>(codePoint);
  for (int i = 0; i < 32; ++i) {
    if (HighControls[i] != 0 && HighControls[i] == codePoint) return static_cast<uint8_t>(0x80 + i);
  }
  return std::nullopt;
}

std::optional<std::string> SourceToCp1252(std::string_view utf8, std::string& error) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    // Tried before plain decoding, since a backslash is also an ordinary character; an incomplete
    // escape is kept as the characters it consists of.
    int escaped = EscapeAt(utf8, i);
    if (escaped >= 0) {
      out += static_cast<char>(escaped);
      i += 6;
      continue;
    }
    size_t length = 0;
    uint32_t cp = DecodeUtf8(utf8, i, length);
    // Failure shows in the length, not the code point, because 0 is a valid result.
    if (length == 0) {
      error = "not UTF-8 text";
      return std::nullopt;
    }
    std::optional<uint8_t> byte = UnicodeToCp1252(cp);
    if (!byte) {
      char text[96];
      std::snprintf(text, sizeof text, "U+%04X has no Windows-1252 byte (write \\x{HH} for a byte)", cp);
      error = text;
      return std::nullopt;
    }
    out += static_cast<char>(*byte);
    i += length;
  }
  return out;
}

std::vector<size_t> SourceCharacterIndices(std::string_view utf8) {
  std::vector<size_t> indices;
  size_t character = 0;
  for (size_t i = 0; i < utf8.size();) {
    // One entry for each output byte: a\x{80}b gives 0, 1, 7.
    indices.push_back(character);
    if (EscapeAt(utf8, i) >= 0) {
      i += 6;
      character += 6;
      continue;
    }
    size_t length = 0;
    DecodeUtf8(utf8, i, length);
    // A malformed byte still moves on by one, or the loop would never end.
    i += length > 0 ? length : 1;
    ++character;
  }
  return indices;
}

std::string Cp1252ToSource(std::string_view bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto byte = static_cast<uint8_t>(bytes[i]);
    // Bytes that happen to spell \x{41} are written \x{5C}x{41}, so they read back as six bytes
    // and not as one 'A'.
    bool escapeLike = byte == '\\' && EscapeAt(bytes, i) >= 0;
    if (NeedsEscape(byte) || escapeLike) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x{%02X}", byte);
      out += hex;
      continue;
    }
    // The dereference relies on NeedsEscape having caught the bytes without a code point.
    AppendUtf8(out, *Cp1252ToUnicode(byte));
  }
  return out;
}

}  // namespace snvfont
