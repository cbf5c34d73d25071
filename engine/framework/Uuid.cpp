/*
 * Converts a 16-byte identity to its braced GUID text and back. The first three groups pass
 * through the byte-order helpers as numbers, while the last eight bytes keep their memory order,
 * so both directions must use the same split.
 */
#include "engine/framework/Uuid.h"

#include <cstdio>

#include "engine/framework/ByteOrder.h"

namespace snv {

std::string FormatGuid(const Uuid& u) {
  const uint8_t* b = u.bytes;
  // The text takes 38 characters and a terminator.
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", LoadU32(b),
                LoadU16(b + 4), LoadU16(b + 6), b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Moves the caller's index past each digit read, so consecutive calls walk the text; on failure it
// stays at the offending character.
bool ReadHex(std::string_view text, size_t& at, int digits, uint64_t& value) {
  value = 0;
  for (int i = 0; i < digits; ++i, ++at) {
    if (at >= text.size()) return false;
    int v = HexValue(text[at]);
    if (v < 0) return false;
    value = value << 4 | static_cast<uint64_t>(v);
  }
  return true;
}

}  // namespace

std::optional<Uuid> ParseGuid(std::string_view text) {
  // Braces are removed only as a pair; a single one leaves 37 characters, which the next test
  // rejects.
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  if (text.size() != 36) return std::nullopt;
  Uuid u;
  size_t at = 0;
  uint64_t v = 0;
  // Indexes without a check, relying on the 36 characters ensured above; the dashes fall at 8, 13,
  // 18 and 23.
  auto dash = [&] { return text[at++] == '-'; };
  if (!ReadHex(text, at, 8, v) || !dash()) return std::nullopt;
  StoreU32(u.bytes, static_cast<uint32_t>(v));
  if (!ReadHex(text, at, 4, v) || !dash()) return std::nullopt;
  StoreU16(u.bytes + 4, static_cast<uint16_t>(v));
  if (!ReadHex(text, at, 4, v) || !dash()) return std::nullopt;
  StoreU16(u.bytes + 6, static_cast<uint16_t>(v));
  for (int i = 8; i < 16; ++i) {
    // The fourth group is bytes 8 and 9, so the last dash comes before byte 10.
    if (i == 10 && !dash()) return std::nullopt;
    if (!ReadHex(text, at, 2, v)) return std::nullopt;
    u.bytes[i] = static_cast<uint8_t>(v);
  }
  return u;
}

}  // namespace snv
