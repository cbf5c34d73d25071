#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/framework/Unit.h"

// DATA of text units: entries of (address of 8-bit text, 32-bit byte length).
// The text belongs to the producer and must stay valid until the unit has
// passed the whole chain. The entry is as wide as an address plus four
// bytes; every producer and consumer uses this one size.

namespace snv {

struct TextReference {
  const char* text = nullptr;
  uint32_t length = 0;
};

inline constexpr uint32_t TextReferenceSize = sizeof(const char*) + sizeof(uint32_t);

// Whether a unit's DATA is exactly one text reference.
inline bool IsTextReference(uint32_t dataLength) { return dataLength == TextReferenceSize; }

inline size_t TextReferenceCount(uint32_t dataLength) { return dataLength / TextReferenceSize; }

inline TextReference ReadTextReference(const uint8_t* data, size_t index) {
  TextReference ref;
  const uint8_t* entry = data + index * TextReferenceSize;
  std::memcpy(&ref.text, entry, sizeof ref.text);
  std::memcpy(&ref.length, entry + sizeof ref.text, sizeof ref.length);
  return ref;
}

inline int AppendTextReference(UnitWriter& writer, const char* text, uint32_t length) {
  uint8_t entry[TextReferenceSize];
  std::memcpy(entry, &text, sizeof text);
  std::memcpy(entry + sizeof text, &length, sizeof length);
  return writer.AppendData(entry, TextReferenceSize);
}

}  // namespace snv
