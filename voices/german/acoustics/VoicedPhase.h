#pragma once

#include <cstdint>

// eSpeak NG's voiced source is a 32-bit phase counter: every voiced sample
// adds a fixed increment (at a constant F0), a new pitch period begins at
// the sample where the counter passes from positive to negative, silence
// sets it back to just below the wrap (so voicing after silence begins a
// period at once), and unvoiced samples (recorded noise) leave it alone.
// This class runs the same counter beside the library, so that every
// period start is known exactly rather than estimated from the signal.

namespace german {

enum class SampleSource : uint8_t { Silence, Unvoiced, Voiced };

class VoicedPhase {
 public:
  VoicedPhase(uint32_t f0Hz, uint32_t sampleRate);

  // Takes the source of the next sample; true when a period begins there.
  bool Next(SampleSource source);

  uint32_t Increment() const { return increment_; }
  // The period in samples, as a fraction: 2^32 / increment.
  double PeriodSamples() const;

 private:
  static constexpr uint32_t ResetPhase = 0x7FFFFFFF;
  uint32_t increment_;
  uint32_t phase_ = ResetPhase;
};

}  // namespace german
