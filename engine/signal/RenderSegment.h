#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/signal/PcmPeriod.h"

// What rendering a recorded segment reads and writes: its samples, already
// converted to the output format and rate, its playable range and pitch
// marks, the rendering hints stored with it, the parameters of this render,
// and what rendering leaves behind (the periods, the remainder).

namespace snv {

struct RenderSegment {
  // Sample formats that render.
  static constexpr uint16_t Linear16 = 0;
  static constexpr uint16_t Unsigned8 = 1;
  // Unit kind rendered without pitch change.
  static constexpr uint16_t UnvoicedKind = 1;
  // Flags: bits 0-3 fitting mode, bits 4-7 stretching mode, and these.
  static constexpr uint16_t SmoothAfterShortening = 0x100;
  static constexpr uint16_t SmoothAfterLengthening = 0x200;
  static constexpr uint16_t NaturalLength = 0x400;

  // The stored samples and their byte count; start..end index into them.
  const uint8_t* samples = nullptr;
  uint32_t sampleBytes = 0;
  uint16_t format = Linear16;
  uint16_t rate = 0;    // Hz
  uint16_t stereo = 0;  // 1: every sample goes out on two channels
  uint16_t kind = 0;    // unit kind
  uint16_t start = 0;
  uint16_t end = 0;
  // Pitch marks relative to start, ascending: n marks make n + 1 periods.
  std::span<const uint16_t> marks;
  int16_t gainOffset = 0;  // 0.1 dB on every period
  int16_t splitA = -20;    // percent of a period; negative: from its end
  int16_t splitB = 60;
  uint16_t fitAnchor = 0;      // relative to start
  uint16_t stretchAnchor = 0;  // relative to start
  uint16_t flags = 0;

  // This render's parameters.
  uint16_t pitchStart = 0;  // 0.1 Hz, 0 keeps the recorded pitch
  uint16_t pitchEnd = 0;
  int16_t volumeStart = 0;  // 0.1 dB
  int16_t volumeEnd = 0;
  uint16_t targetDuration = 0;  // 0.1 ms
  uint16_t roughness = 0;       // 0..1000

  // Left by rendering.
  std::vector<PcmPeriod> periods;
  int32_t remainder = 0;  // 0.1 ms of the target not produced

  bool EightBit() const { return format == Unsigned8; }
  int BytesPerSample() const { return EightBit() ? 1 : 2; }
  // The playable samples that the stored bytes really hold.
  uint32_t PlayableLength() const {
    uint32_t stored = sampleBytes / static_cast<uint32_t>(BytesPerSample());
    uint32_t last = std::min<uint32_t>(end, stored);
    return last > start ? last - start : 0;
  }
  const uint8_t* Playable() const { return samples + size_t{start} * static_cast<size_t>(BytesPerSample()); }
  bool KeepsPitch() const { return kind == UnvoicedKind; }
};

}  // namespace snv
