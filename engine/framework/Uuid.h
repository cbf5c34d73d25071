#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

// A component's 16-byte identity, compared as four 32-bit words (which is
// the same as comparing the bytes).

namespace snv {

struct Uuid {
  uint8_t bytes[16] = {};

  // The first four bytes all zero counts as no identity.
  bool IsNull() const { return bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0; }
  bool IsZero() const {
    for (uint8_t b : bytes)
      if (b != 0) return false;
    return true;
  }
  friend bool operator==(const Uuid& a, const Uuid& b) { return std::memcmp(a.bytes, b.bytes, 16) == 0; }
  friend bool operator!=(const Uuid& a, const Uuid& b) { return !(a == b); }

  static Uuid FromBytes(const uint8_t* p) {
    Uuid u;
    std::memcpy(u.bytes, p, 16);
    return u;
  }
};

// {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} with the first three groups read as
// little-endian numbers (the layout of a Windows GUID in memory).
std::string FormatGuid(const Uuid& uuid);
// Reads the braced form (the braces are optional).
std::optional<Uuid> ParseGuid(std::string_view text);

}  // namespace snv
