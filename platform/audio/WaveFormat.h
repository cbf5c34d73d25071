#pragma once

#include <cstdint>

// Whether the system's default audio output plays a PCM format. Where there
// is no output device every format is accepted, as on a machine without a
// wave device.

namespace platform {

bool IsFormatSupported(uint32_t sampleRate, uint16_t bitsPerSample, uint16_t channels);

using WaveFormatTest = bool (*)(uint32_t sampleRate, uint16_t bitsPerSample, uint16_t channels);

// Puts another answer in place of the system's (for tests); nullptr brings
// the system's back. Returns the replacement it displaces.
WaveFormatTest ReplaceWaveFormatTest(WaveFormatTest test);

}  // namespace platform
