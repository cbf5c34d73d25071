/*
 * Small values take one byte; larger ones get a marker byte, 252 to 255, that tells the decoder
 * how many bytes follow.
 */
#include "engine/framework/PackedNumber.h"

namespace snv::PackedNumber {

namespace {

constexpr uint32_t OffsetOfSize(uint32_t size) {
  constexpr uint32_t offsets[] = {0, 0, Offset2, Offset3, Offset4, Offset5};
  return offsets[size];
}

}  // namespace

uint32_t Encode(uint32_t v, uint8_t* out) {
  uint32_t size = Size(v);
  if (size == 1) {
    out[0] = static_cast<uint8_t>(v);
    return 1;
  }
  out[0] = static_cast<uint8_t>(250 + size);
  uint32_t stored = v - OffsetOfSize(size);
  // Filled from the last byte back, lowest bits first: 1000 is stored as 492 and becomes 253, 1,
  // 236.
  for (uint32_t i = size - 1; i >= 1; --i) {
    out[i] = static_cast<uint8_t>(stored);
    stored >>= 8;
  }
  return size;
}

uint32_t Decode(const uint8_t* p) {
  uint32_t size = FormSize(p[0]);
  if (size == 1) return p[0];
  uint32_t stored = 0;
  for (uint32_t i = 1; i < size; ++i) stored = stored << 8 | p[i];
  return stored + OffsetOfSize(size);  // wraps for stored values beyond 32 bits
}

bool DecodeChecked(const uint8_t* p, size_t available, uint32_t& value, uint32_t& size) {
  if (p == nullptr || available == 0) return false;
  // Set even when the form turns out too long; value then stays untouched.
  size = FormSize(p[0]);
  if (size > available) return false;
  value = Decode(p);
  return true;
}

}  // namespace snv::PackedNumber
