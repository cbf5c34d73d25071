#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One half-diphone unit as the recipe cuts it: the samples, the pitch
// marks and the rendering hints of a PCM segment.

namespace german {

enum class UnitKind : uint16_t { Voiced = 0, Unvoiced = 1 };

// Bits of the segment's flags: the fitting mode in bits 0-3 and the
// stretching mode in bits 4-7, each stored as the mode value + 1.
inline constexpr uint16_t FitKeepBefore = 0x0;  // keep the material before the anchor
inline constexpr uint16_t FitKeepAfter = 0x2;   // keep the material after the anchor
inline constexpr uint16_t StretchAround = 0x10; // add repetitions alternately around the anchor

struct HalfUnit {
  uint16_t unitClass = 0;  // 0 the first half of left->right (left's), 1 the second (right's)
  uint8_t left = 0;
  uint8_t right = 0;
  UnitKind kind = UnitKind::Unvoiced;
  uint32_t sampleRate = 0;
  std::vector<int16_t> samples;
  std::vector<uint16_t> marks;  // period starts relative to the first sample
  int16_t splitA = -20;
  int16_t splitB = 60;
  uint16_t fitAnchor = 0;
  uint16_t stretchAnchor = 0;
  uint16_t flags = 0;
  double centreLevelDb = -120;  // at the end that lies at the phone's centre
  double gainStartDb = 0;       // the level correction applied, at each end
  double gainEndDb = 0;
  std::string carrier;          // the phoneme input it was cut from

  uint8_t OwnPhone() const { return unitClass == 0 ? left : right; }
};

}  // namespace german
