#pragma once

#include <cstdint>

// The ALSA side of the audio output (systems other than Windows).

namespace platform::alsa {

// The ALSA sample format for PCM of this many bits (8 unsigned, 16, 24 and
// 32 signed little-endian); negative for none.
int SampleFormatFor(uint16_t bitsPerSample);

// Whether the named playback device takes the format. A device that cannot
// be opened (none present, or busy) accepts every format, as the wave test
// of a machine without a wave device does; otherwise a format the device's
// hardware parameters refuse is refused.
bool DeviceAcceptsFormat(const char* device, uint32_t sampleRate, uint16_t bitsPerSample, uint16_t channels);

// Keeps ALSA's own messages off standard error: a missing device is a
// normal answer here, and callers report it in their own words.
void SilenceLibraryMessages();

}  // namespace platform::alsa
