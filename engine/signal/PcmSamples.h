#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

// The two sample formats the renderer works in, as small traits classes so
// that the sample loops are written once and compiled for each: signed
// 16-bit little-endian, and unsigned 8-bit with 128 as silence. Values are
// handled as int in the format's own range (-32768..32767 or 0..255).

namespace snv {

// Gains are fixed point with 16384 = 1.0.
inline constexpr int GainShift = 14;
inline constexpr int32_t UnityGain = 1 << GainShift;

struct Linear16Samples {
  static constexpr int BytesPerSample = 2;
  static constexpr int Silence = 0;

  static int Read(const uint8_t* bytes, size_t i) {
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8));
  }
  static void Write(uint8_t* bytes, size_t i, int value) {
    bytes[2 * i] = static_cast<uint8_t>(value & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
  }
  static int Scale(int value, int32_t gain) {
    int64_t scaled = (int64_t{value} * gain) >> GainShift;
    return static_cast<int>(std::clamp<int64_t>(scaled, -32767, 32767));
  }
  // old x w / 255 + new x (255 - w) / 255, with w the weight of the old.
  static int Blend(int oldValue, int newValue, int weight) {
    int mixed = oldValue * weight / 255 + newValue * (255 - weight) / 255;
    return std::clamp(mixed, -32767, 32767);
  }
  static bool UpwardCrossing(int previous, int current) { return previous < 0 && current >= 0; }
};

struct Unsigned8Samples {
  static constexpr int BytesPerSample = 1;
  static constexpr int Silence = 128;

  static int Read(const uint8_t* bytes, size_t i) { return bytes[i]; }
  static void Write(uint8_t* bytes, size_t i, int value) { bytes[i] = static_cast<uint8_t>(value); }
  static int Scale(int value, int32_t gain) {
    int64_t scaled = ((int64_t{value - 128} * gain) >> GainShift) + 128;
    return static_cast<int>(std::clamp<int64_t>(scaled, 0, 255));
  }
  // Blended on values centred at 128.
  static int Blend(int oldValue, int newValue, int weight) {
    int mixed = (oldValue - 128) * weight / 255 + (newValue - 128) * (255 - weight) / 255 + 128;
    return std::clamp(mixed, 0, 255);
  }
  static bool UpwardCrossing(int previous, int current) { return previous < 128 && current >= 128; }
};

}  // namespace snv
