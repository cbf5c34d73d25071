#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/framework/TextReference.h"
#include "engine/framework/Unit.h"

// The DATA of phoneme units: 16-bit little-endian phoneme items. A word the
// parser cannot analyse travels on with its text reference as DATA, so the
// modules after the parser tell the two apart by size: phoneme DATA never
// has exactly the size of one text reference. A writer whose items would
// have that size appends one item 0, which every reader ignores (it produces
// no sound and only takes a code position).

namespace snv {

// Whether a unit's DATA holds phoneme items (and not a text reference).
inline bool HoldsPhonemeItems(uint32_t dataLength) {
  return dataLength > 0 && !IsTextReference(dataLength) && dataLength % 2 == 0;
}

// Appends the items to the unit's DATA, with the padding item where needed.
inline int AppendPhonemeItems(UnitWriter& writer, const uint16_t* items, size_t count) {
  if (count == 0) return 1;
  uint8_t bytes[512];
  for (size_t done = 0; done < count;) {
    const size_t n = count - done < sizeof bytes / 2 ? count - done : sizeof bytes / 2;
    for (size_t i = 0; i < n; ++i) {
      bytes[2 * i] = static_cast<uint8_t>(items[done + i] & 0xFF);
      bytes[2 * i + 1] = static_cast<uint8_t>(items[done + i] >> 8);
    }
    if (writer.AppendData(bytes, static_cast<uint32_t>(2 * n)) == 0) return 0;
    done += n;
  }
  if (IsTextReference(static_cast<uint32_t>(count * 2))) {
    const uint8_t zero[2] = {0, 0};
    if (writer.AppendData(zero, 2) == 0) return 0;
  }
  return 1;
}

}  // namespace snv
