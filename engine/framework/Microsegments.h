#pragma once

#include <cstdint>
#include <cstring>

// Microsegment records, the DATA of the units that Phon2MSegBase sends to
// MSeg2AudioBase: eight little-endian u16 fields, 16 bytes. A reader
// advances by the record's own size field. And the tone fields they carry:
// bits 10-13 the kind, bits 0-9 a signed value.

namespace snv {

struct MicrosegmentRecord {
  static constexpr uint16_t Size = 16;

  uint16_t size = Size;
  uint16_t unitClass = 0;  // 0 first half of the diphone left->right, 1 second half
  uint16_t right = 0;      // phoneme code of the diphone's right phone
  uint16_t left = 0;       // phoneme code of the diphone's left phone
  uint16_t duration = 0;   // 0.1 ms
  uint16_t tone1 = 0;
  uint16_t tone2 = 0;
  uint16_t step = 0;
};

inline void WriteMicrosegmentRecord(const MicrosegmentRecord& record, uint8_t out[MicrosegmentRecord::Size]) {
  const uint16_t fields[8] = {record.size,     record.unitClass, record.right, record.left,
                              record.duration, record.tone1,     record.tone2, record.step};
  for (int i = 0; i < 8; ++i) {
    out[2 * i] = static_cast<uint8_t>(fields[i] & 0xFF);
    out[2 * i + 1] = static_cast<uint8_t>(fields[i] >> 8);
  }
}

// Reads the record at `data` when its 16 bytes lie inside `available`.
inline bool ReadMicrosegmentRecord(const uint8_t* data, uint32_t available, MicrosegmentRecord& record) {
  if (available < MicrosegmentRecord::Size) return false;
  uint16_t fields[8];
  for (int i = 0; i < 8; ++i) fields[i] = static_cast<uint16_t>(data[2 * i] | data[2 * i + 1] << 8);
  record = {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6], fields[7]};
  return true;
}

// Whether DATA starts with a microsegment record, which tells it from the
// phoneme items of a unit that goes on unchanged: no phoneme has the code 16.
inline bool StartsWithMicrosegmentRecord(const uint8_t* data, uint32_t length) {
  return length >= MicrosegmentRecord::Size && (data[0] | data[1] << 8) == MicrosegmentRecord::Size;
}

namespace tone_field {
inline constexpr int KindHigh = 1;
inline constexpr int KindLow = 2;
inline constexpr int KindBoundary = 3;
inline constexpr int KindUpstep = 4;
inline constexpr int KindDownstep = 5;
inline constexpr int KindSymbolic = 6;
// Values of the symbolic kind.
inline constexpr int SymbolMin = 1;
inline constexpr int SymbolMax = 2;
inline constexpr int SymbolStart = 3;
inline constexpr int SymbolEnd = 4;
inline constexpr int SymbolPrev = 5;

inline constexpr int Kind(uint16_t field) { return (field >> 10) & 0xF; }
// The signed 10-bit value, -512..511.
inline constexpr int Value(uint16_t field) { return (field & 0x3FF) >= 0x200 ? (field & 0x3FF) - 0x400 : field & 0x3FF; }
inline constexpr uint16_t Make(int kind, int value) {
  return static_cast<uint16_t>((kind & 0xF) << 10 | (value & 0x3FF));
}
}  // namespace tone_field

}  // namespace snv
