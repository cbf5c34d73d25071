/*
 * Finds out whether an ALSA playback device takes a PCM format, without setting the device up or
 * playing anything. The check opens the device, fills a parameter block with everything the device
 * can do, and tests the format against that block. The bit depth mapping and the message silencing
 * also serve the player.
 */
#include "platform/audio/AlsaDevice.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <mutex>

namespace platform::alsa {

namespace {

void IgnoreMessage(const char*, int, const char*, int, const char*, ...) {}

// Frees the parameter block and closes the device on every path.
struct OpenDevice {
  snd_pcm_t* pcm = nullptr;
  snd_pcm_hw_params_t* params = nullptr;
  // The block is freed before the handle is closed; either may still be null after an early
  // return.
  ~OpenDevice() {
    if (params != nullptr) snd_pcm_hw_params_free(params);
    if (pcm != nullptr) snd_pcm_close(pcm);
  }
};

}  // namespace

// ALSA keeps one error handler for the whole process, so it is installed a single time, even with
// several threads calling.
void SilenceLibraryMessages() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(IgnoreMessage); });
}

int SampleFormatFor(uint16_t bitsPerSample) {
  switch (bitsPerSample) {
    case 8:
      return SND_PCM_FORMAT_U8;
    case 16:
      return SND_PCM_FORMAT_S16_LE;
    case 24:
      // The packed layout, three bytes a sample, not 24 bits in a four-byte word.
      return SND_PCM_FORMAT_S24_3LE;
    case 32:
      return SND_PCM_FORMAT_S32_LE;
    default:
      return -1;
  }
}

bool DeviceAcceptsFormat(const char* device, uint32_t sampleRate, uint16_t bitsPerSample, uint16_t channels) {
  SilenceLibraryMessages();
  OpenDevice open;
  // Non-blocking, so a busy device fails at once instead of holding up the caller.
  if (snd_pcm_open(&open.pcm, device, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    open.pcm = nullptr;
    return true;
  }
  if (snd_pcm_hw_params_malloc(&open.params) < 0) return true;
  if (snd_pcm_hw_params_any(open.pcm, open.params) < 0) return true;
  int format = SampleFormatFor(bitsPerSample);
  // Comes after the open: with no device to ask, even a depth without an ALSA format, such as 12,
  // is accepted.
  if (format < 0) return false;
  // The tests leave the block unchanged. The final 0 asks for exactly this rate, not a near one.
  return snd_pcm_hw_params_test_access(open.pcm, open.params, SND_PCM_ACCESS_RW_INTERLEAVED) == 0 &&
         snd_pcm_hw_params_test_format(open.pcm, open.params, static_cast<snd_pcm_format_t>(format)) == 0 &&
         snd_pcm_hw_params_test_channels(open.pcm, open.params, channels) == 0 &&
         snd_pcm_hw_params_test_rate(open.pcm, open.params, sampleRate, 0) == 0;
}

}  // namespace platform::alsa
