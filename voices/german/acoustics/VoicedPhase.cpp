#include "voices/german/acoustics/VoicedPhase.h"

namespace german {

namespace {

bool Positive(uint32_t phase) { return phase != 0 && phase < 0x80000000u; }

}  // namespace

// The library keeps the pitch as Hz << 12 and derives the increment as
// (pitch >> 7) * (2^27 / rate), in integer arithmetic.
VoicedPhase::VoicedPhase(uint32_t f0Hz, uint32_t sampleRate)
    : increment_(((f0Hz << 12) >> 7) * (0x8000000u / sampleRate)) {}

bool VoicedPhase::Next(SampleSource source) {
  switch (source) {
    case SampleSource::Silence:
      phase_ = ResetPhase;
      return false;
    case SampleSource::Unvoiced:
      return false;
    case SampleSource::Voiced:
      break;
  }
  bool wasPositive = Positive(phase_);
  phase_ += increment_;
  return wasPositive && phase_ >= 0x80000000u;
}

double VoicedPhase::PeriodSamples() const { return 4294967296.0 / increment_; }

}  // namespace german
