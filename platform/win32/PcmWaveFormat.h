/*
 * Describes PCM sound to Windows, deriving frame size and byte rate from the three arguments.
 */
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>

namespace platform::win32 {

// The WAVEFORMATEX of interleaved integer PCM.
inline WAVEFORMATEX PcmWaveFormat(uint32_t sampleRate, uint16_t bitsPerSample, uint16_t channels) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = channels;
  format.nSamplesPerSec = sampleRate;
  format.wBitsPerSample = bitsPerSample;
  // One sample for each channel: 16-bit stereo gives 2 * 2 = 4 bytes, and at 22050 Hz the next
  // line gives 88200.
  format.nBlockAlign = static_cast<WORD>(channels * (bitsPerSample / 8));
  format.nAvgBytesPerSec = sampleRate * (bitsPerSample / 8u) * channels;
  format.cbSize = 0;
  return format;
}

}  // namespace platform::win32
