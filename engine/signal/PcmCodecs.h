#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The sample formats of recorded segments, decoded to 16-bit PCM and
// resampled to the output format in one pass, and encoded from 16-bit PCM
// (the font tool's side of the same formats).
//
// IMA ADPCM: two samples per byte, no block headers, the predictor and the
// step index starting at 0. Sample i is the low nibble of byte i / 2 when
// i is even and the high nibble when it is odd (the nibble order of IMA
// ADPCM in WAV files); a sample beyond the stored nibbles (the last one of
// an odd count) repeats the one before it.

namespace snv {

enum PcmFormat : uint16_t {
  Linear16 = 0,   // signed 16-bit little-endian
  Unsigned8 = 1,  // 128 is silence
  ALaw = 2,       // G.711
  MuLaw = 3,      // G.711
  ImaAdpcm = 4,
  Log8 = 5,       // bit 7 sign (set: positive), then a small floating-point magnitude
};
inline constexpr uint16_t PcmFormatCount = 6;

inline constexpr bool IsKnownPcmFormat(uint16_t format) { return format < PcmFormatCount; }
inline constexpr bool IsOutputPcmFormat(uint16_t format) { return format == Linear16 || format == Unsigned8; }

// Stored bytes of n samples: 2n, n / 2 for IMA ADPCM, else n.
inline constexpr uint32_t StoredBytes(uint16_t format, uint32_t samples) {
  return format == Linear16 ? 2 * samples : format == ImaAdpcm ? samples / 2 : samples;
}
// Samples held by n stored bytes, the inverse of StoredBytes.
inline constexpr uint32_t SamplesInBytes(uint16_t format, uint32_t bytes) {
  return format == Linear16 ? bytes / 2 : format == ImaAdpcm ? 2 * bytes : bytes;
}

// One byte code to 16 bits.
int16_t DecodeALaw(uint8_t code);
int16_t DecodeMuLaw(uint8_t code);
int16_t DecodeLog8(uint8_t code);  // magnitudes beyond 16 bits are clamped
int16_t DecodeUnsigned8(uint8_t code);
// 16 bits to the output byte: the top byte plus 128.
inline uint8_t ToUnsigned8(int32_t sample) { return static_cast<uint8_t>((sample >> 8) + 128); }

// The IMA ADPCM step machine, shared by decoder and encoder.
class ImaAdpcmState {
 public:
  // Applies a nibble; returns the new sample.
  int16_t Decode(uint8_t nibble);
  // The nibble that best moves towards sample, applied.
  uint8_t Encode(int16_t sample);
  int16_t Predictor() const { return static_cast<int16_t>(predictor_); }

 private:
  int32_t predictor_ = 0;
  int stepIndex_ = 0;
};

// A run of stored samples: `count` samples from sample `first` of a buffer
// of `byteCount` bytes in `format`. Readers never look beyond byteCount.
struct StoredSamples {
  const uint8_t* bytes = nullptr;
  size_t byteCount = 0;
  uint16_t format = Linear16;
  uint32_t first = 0;
  uint32_t count = 0;
};

// Decodes the run to 16 bits; false for an unknown format.
bool DecodeSamples(const StoredSamples& source, std::vector<int16_t>& out);

// Decodes and resamples the run from sourceRate to targetRate (0: the
// source rate) into outputFormat (Linear16 or Unsigned8) with a 16.16
// read position: n x target / source samples, each interpolated linearly
// between its two neighbours. StatusOk, or StatusNoMemory for a
// conversion that is not supported, a result of 0 or more than maxCount
// samples, or no memory; out is left as it was then.
int DecodeAndResample(const StoredSamples& source, uint32_t sourceRate, uint32_t targetRate, uint16_t outputFormat,
                      uint32_t maxCount, std::vector<uint8_t>& out);

// Whether the output format can be made from the source format.
bool CanConvert(uint16_t sourceFormat, uint16_t outputFormat);

// The position moved to the nearest upward zero crossing within a few
// samples (Linear16: 4 back or 5 forward, unchanged on a tie; Unsigned8:
// forward only, through 128) of `length` samples; unchanged when there is
// none or position is not below length.
uint32_t SnapToUpwardZeroCrossing(const uint8_t* samples, uint32_t length, uint16_t format, uint32_t position);

// 16-bit samples in a stored format (the font tool's encoder). IMA ADPCM
// keeps n / 2 bytes, so an odd last sample is not stored.
std::vector<uint8_t> EncodeSamples(const int16_t* samples, size_t count, uint16_t format);
uint8_t EncodeALaw(int16_t sample);
uint8_t EncodeMuLaw(int16_t sample);
uint8_t EncodeLog8(int16_t sample);  // the code whose value is nearest

}  // namespace snv
