#pragma once

#include <cstddef>
#include <cstdint>

// Unsigned numbers in 1 to 5 bytes. The first byte decides the form; the
// extension bytes are big-endian and hold the value minus the form's offset.

namespace snv::PackedNumber {

inline constexpr uint32_t MaxSize = 5;

inline constexpr uint32_t Offset2 = 252;
inline constexpr uint32_t Offset3 = 508;
inline constexpr uint32_t Offset4 = 66044;
inline constexpr uint32_t Offset5 = 16843260;

// Bytes needed to encode v.
constexpr uint32_t Size(uint32_t v) {
  return v < Offset2 ? 1 : v < Offset3 ? 2 : v < Offset4 ? 3 : v < Offset5 ? 4 : 5;
}

// Bytes of the form that starts with this byte.
constexpr uint32_t FormSize(uint8_t first) { return first < 252 ? 1 : first - 250u; }

// Writes v to out (at least MaxSize bytes) and returns the number of bytes.
uint32_t Encode(uint32_t v, uint8_t* out);

// Decodes the form at p without checking its extent (see FormSize).
uint32_t Decode(const uint8_t* p);

// Decodes the form at p when it lies within `available` bytes.
bool DecodeChecked(const uint8_t* p, size_t available, uint32_t& value, uint32_t& size);

}  // namespace snv::PackedNumber
