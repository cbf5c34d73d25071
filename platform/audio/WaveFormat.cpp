/*
 * Answers format queries through a replaceable function, or through the system's own test when
 * none is set.
 */
#include "platform/audio/WaveFormat.h"

#include <atomic>

namespace platform {

// Each platform's WaveFormat source defines this.
bool SystemAcceptsFormat(uint32_t sampleRate, uint16_t bitsPerSample, uint16_t channels);

namespace {

std::atomic<WaveFormatTest> replacement{nullptr};

}  // namespace

bool IsFormatSupported(uint32_t sampleRate, uint16_t bitsPerSample, uint16_t channels) {
  // Loaded once, so a replacement from another thread cannot turn the pointer null between check
  // and call.
  WaveFormatTest test = replacement.load();
  if (test != nullptr) return test(sampleRate, bitsPerSample, channels);
  return SystemAcceptsFormat(sampleRate, bitsPerSample, channels);
}

WaveFormatTest ReplaceWaveFormatTest(WaveFormatTest test) { return replacement.exchange(test); }

}  // namespace platform
