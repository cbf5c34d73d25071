/*
 * Converts GUIDs to and from their 38-character text in braces. Parsing first checks the length
 * and the punctuation, then reads the hex digits at fixed positions, and gives nullopt at the
 * first character that does not fit.
 */
#include "platform/com/Guid.h"

#include <cstdio>

namespace platform {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `digits` hex digits at text[pos]; false on anything else.
bool ReadHex(const std::string& text, size_t pos, int digits, unsigned long long& value) {
  value = 0;
  for (int i = 0; i < digits; ++i) {
    int v = HexValue(text[pos + static_cast<size_t>(i)]);
    if (v < 0) return false;
    // Each digit moves the earlier ones up four bits: "1F" gives 1, then 1 * 16 + 15 = 31.
    value = value << 4 | static_cast<unsigned>(v);
  }
  return true;
}

}  // namespace

std::string GuidToString(REFGUID guid) {
  // 38 characters and the terminating null.
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(guid.Data1), static_cast<unsigned>(guid.Data2),
                static_cast<unsigned>(guid.Data3), guid.Data4[0], guid.Data4[1], guid.Data4[2],
                guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  return text;
}

std::optional<GUID> GuidFromString(const std::string& text) {
  // The length is tested first, which makes every fixed index below valid.
  if (text.size() != 38 || text[0] != '{' || text[37] != '}') return std::nullopt;
  if (text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-') return std::nullopt;
  GUID guid{};
  unsigned long long value = 0;
  if (!ReadHex(text, 1, 8, value)) return std::nullopt;
  guid.Data1 = static_cast<uint32_t>(value);
  if (!ReadHex(text, 10, 4, value)) return std::nullopt;
  guid.Data2 = static_cast<uint16_t>(value);
  if (!ReadHex(text, 15, 4, value)) return std::nullopt;
  guid.Data3 = static_cast<uint16_t>(value);
  // Where each byte's two digits start. The step from 22 to 25 skips the dash at 24, and the last
  // pair ends at 36, just before the closing brace.
  static constexpr size_t kByteAt[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (size_t i = 0; i < 8; ++i) {
    if (!ReadHex(text, kByteAt[i], 2, value)) return std::nullopt;
    guid.Data4[i] = static_cast<uint8_t>(value);
  }
  return guid;
}

}  // namespace platform
