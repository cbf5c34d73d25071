/*
 * Derives a PCM format by arithmetic on the enum number, relying on SPSTREAMFORMAT's four entries
 * per rate.
 */
#include "platform/sapi/StreamFormat.h"

namespace platform {

bool StreamFormatToWaveFormat(SPSTREAMFORMAT format, WAVEFORMATEX& wave) {
  static constexpr DWORD kRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
  int index = static_cast<int>(format) - static_cast<int>(SPSF_8kHz8BitMono);
  // Passes 4 to 39 only; otherwise `wave` is left untouched.
  if (index < 0 || index >= 4 * static_cast<int>(sizeof kRates / sizeof kRates[0])) return false;
  // SPSF_44kHz16BitMono is 34, index 30: bit 0 clear gives mono, bit 1 set gives 16 bits, 30 / 4 =
  // 7 gives 44100.
  WORD channels = (index & 1) != 0 ? 2 : 1;
  WORD bits = (index & 2) != 0 ? 16 : 8;
  wave.wFormatTag = WAVE_FORMAT_PCM;
  wave.nChannels = channels;
  wave.nSamplesPerSec = kRates[index / 4];
  wave.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  wave.nAvgBytesPerSec = wave.nSamplesPerSec * wave.nBlockAlign;
  wave.wBitsPerSample = bits;
  wave.cbSize = 0;
  return true;
}

}  // namespace platform
