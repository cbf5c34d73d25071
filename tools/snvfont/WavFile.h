#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The WAV files of unit pool sources: one mono file per unit, holding the
// samples in the unit's stored format wherever WAV has a code for it.
//
//   Linear16, Unsigned8   PCM (format tag 1), 16 or 8 bits
//   ALaw, MuLaw           format tags 6 and 7, 8 bits
//   ImaAdpcm              format tag 0x11, 4 bits, one block whose header
//                         holds predictor 0 and step index 0, followed by
//                         the stored bytes (a player hears one extra
//                         silent sample first)
//   Log8                  Sonvel's own format tag 0x4C38, 8 bits
//
// Reading takes any file of these forms, other chunks skipped.

namespace snvfont {

inline constexpr uint16_t WaveFormatPcm = 0x0001;
inline constexpr uint16_t WaveFormatALaw = 0x0006;
inline constexpr uint16_t WaveFormatMuLaw = 0x0007;
inline constexpr uint16_t WaveFormatImaAdpcm = 0x0011;
inline constexpr uint16_t WaveFormatSonvelLog8 = 0x4C38;

struct WavSamples {
  uint16_t format = 0;  // snv::PcmFormat
  uint32_t rate = 0;
  uint32_t count = 0;           // samples
  std::vector<uint8_t> bytes;   // stored bytes of the format
};

// The samples of a WAV file; throws std::runtime_error saying what is wrong.
WavSamples ReadWav(std::string_view file);

// A WAV file holding the stored bytes of count samples.
std::string WriteWav(uint16_t format, uint32_t rate, const uint8_t* bytes, size_t byteCount, uint32_t count);

}  // namespace snvfont
