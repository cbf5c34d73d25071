#include <windows.h>
#include <mmsystem.h>

#include <cstdint>

#include "platform/win32/PcmWaveFormat.h"

namespace platform {

// Opens the wave mapper with the format and closes it at once. Only a
// refused format says no: without a device, or with a busy one, the format
// counts as playable.
bool SystemAcceptsFormat(uint32_t sampleRate, uint16_t bitsPerSample, uint16_t channels) {
  WAVEFORMATEX format = win32::PcmWaveFormat(sampleRate, bitsPerSample, channels);
  HWAVEOUT device = nullptr;
  MMRESULT result = waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL);
  if (result == WAVERR_BADFORMAT) return false;
  if (result == MMSYSERR_NOERROR) waveOutClose(device);
  return true;
}

}  // namespace platform
