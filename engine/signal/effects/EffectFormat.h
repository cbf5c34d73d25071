#pragma once

#include <cstdint>

// The audio format an effect chain works in: bits per sample, sample rate
// and channels, copied into every stage when it is created. A stage never
// changes its format; a new format builds a new chain.

namespace snv {

struct EffectFormat {
  // The rates the effects size their lines for; outside them (and for
  // other sample sizes or channel counts) audio passes unchanged.
  static constexpr uint32_t MinRate = 1000;
  static constexpr uint32_t MaxRate = 192000;

  uint32_t bits = 0;
  uint32_t rate = 0;
  uint32_t channels = 1;

  bool Stereo() const { return channels == 2; }
  bool EightBit() const { return bits == 8; }
  bool Supported() const {
    return (bits == 8 || bits == 16) && (channels == 1 || channels == 2) && rate >= MinRate && rate <= MaxRate;
  }
  uint32_t FrameBytes() const { return bits / 8 * channels; }

  friend bool operator==(const EffectFormat&, const EffectFormat&) = default;
};

}  // namespace snv
