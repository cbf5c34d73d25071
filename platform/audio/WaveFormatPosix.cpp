#include <cstdint>

#include "platform/audio/AlsaDevice.h"

namespace platform {

// Asks the sound system's default playback device; with no device every
// format is accepted.
bool SystemAcceptsFormat(uint32_t sampleRate, uint16_t bitsPerSample, uint16_t channels) {
  return alsa::DeviceAcceptsFormat("default", sampleRate, bitsPerSample, channels);
}

}  // namespace platform
