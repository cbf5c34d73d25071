/*
 * Converts between UTF-16 and Windows-1252 with its own table instead of the system's. Only bytes
 * 0x80 to 0x9F go through the table; the others equal their Unicode value. Text from UTF-16 needs
 * at most one byte per unit and text to UTF-16 exactly one unit per byte, so buffers can be sized
 * before converting.
 */
#include "platform/text/CodePage.h"

#include <cstdint>

namespace platform {

namespace {

// Bytes 0x80-0x9F of Windows-1252. The five bytes the code page leaves
// undefined map to the C1 controls of the same value, as Windows maps them.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t WideFromByte(uint8_t byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHighControls[byte - 0x80];
  return byte;
}

char ByteFromWide(char16_t c) {
  // U+0080 to U+009F are left to the table: U+0081 is in it and gives byte 0x81, while U+0080 is
  // not and gives '?'.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i) {
    // The euro sign, U+20AC, is found at index 0 and gives 0x80.
    if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
  }
  return '?';
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

}  // namespace

size_t AnsiFromWide(const WCHAR* text, size_t length, char* out) {
  size_t written = 0;
  for (size_t i = 0; i < length; ++i) {
    char16_t c = static_cast<char16_t>(text[i]);
    // A surrogate without its partner falls through to ByteFromWide, which also gives '?'.
    if (IsHighSurrogate(c) && i + 1 < length && IsLowSurrogate(static_cast<char16_t>(text[i + 1]))) {
      ++i;
      out[written++] = '?';
      continue;
    }
    out[written++] = ByteFromWide(c);
  }
  return written;
}

std::string AnsiFromWide(const WCHAR* text, size_t length) {
  std::string result(length, '\0');
  // Cuts the unused tail: a letter and a surrogate pair are three units but give two bytes.
  result.resize(AnsiFromWide(text, length, result.data()));
  return result;
}

WideString WideFromAnsi(const char* text, size_t length) {
  WideString result;
  result.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    result.push_back(static_cast<WCHAR>(WideFromByte(static_cast<uint8_t>(text[i]))));
  }
  return result;
}

WideString WideFromAnsi(const std::string& text) { return WideFromAnsi(text.data(), text.size()); }

}  // namespace platform
