/*
 * Implements the text rules shared by script and log readers: comparison without case, trimming,
 * splitting and joining fields, reading numbers and bringing file bytes to UTF-8. SplitFields
 * relies on Trim, and the prefix and suffix tests on EqualsIgnoringCase. ScriptTextAsUtf8 first
 * asks IsValidUtf8 and converts byte by byte only when that fails.
 */
#include "setup/core/ScriptText.h"

#include <cstdint>

namespace snvsetup {

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsValidUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    if (byte < 0x80) {
      extra = 0;
    } else if (byte >= 0xC2 && byte <= 0xDF) {
      extra = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      extra = 2;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      extra = 3;
    } else {
      return false;
    }
    // Tested before the loop reads ahead, so a sequence cut off at the end of the text is invalid
    // instead of read past the end. The subtraction cannot wrap, since i is below the size.
    if (extra > text.size() - i - 1) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

// Windows-1252's 0x80..0x9F; 0 where the code page has no character.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Three bytes are enough because no code passed in exceeds 0xFFFF: the euro sign 0x20AC becomes E2
// 82 AC.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && EqualsIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string> SplitFields(std::string_view text, char separator) {
  std::vector<std::string> fields;
  // Without this test a blank text would yield one empty field from the final append.
  if (Trim(text).empty()) return fields;
  std::string field;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') {
      // A quote only switches the state and is dropped wherever it stands; a missing closing quote
      // makes the rest of the text one field.
      quoted = !quoted;
    } else if (c == separator && !quoted) {
      fields.emplace_back(Trim(field));
      field.clear();
    } else {
      field += c;
    }
  }
  // The last field has no separator after it. "a,b," therefore gives three fields, the third one
  // empty.
  fields.emplace_back(Trim(field));
  return fields;
}

std::string JoinFields(const std::vector<std::string>& fields, char separator) {
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text += separator;
    text += fields[i];
  }
  return text;
}

long LeadingNumber(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Numbers beyond 32 bits stop growing, as the profile functions' do.
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    if (value <= INT32_MAX) value = value * 10 + (c - '0');
  }
  // 99999999999 stops growing at 9999999999 and is cut to 2147483647. The sign is applied
  // afterwards, so the lowest result is -2147483647.
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<long>(negative ? -value : value);
}

std::string ScriptTextAsUtf8(std::string bytes) {
  if (IsValidUtf8(bytes)) return bytes;
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 8);
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    uint32_t code = byte;
    // Only 0x80 to 0x9F need the table; from 0xA0 on, a Windows-1252 byte equals its Unicode code,
    // so 0xFC becomes code 0xFC, written as C3 BC.
    if (byte >= 0x80 && byte < 0xA0) code = kHighControls[byte - 0x80] != 0 ? kHighControls[byte - 0x80] : '?';
    AppendUtf8(text, code);
  }
  return text;
}

}  // namespace snvsetup
