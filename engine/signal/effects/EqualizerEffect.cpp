/*
 * Filters each channel through its own row of peaking sections. StoreValue only records a limited
 * gain; Refresh turns the gains into coefficients, and ProcessBlock runs the sections in place and
 * passes each finished frame to tail_. A gain therefore has no effect on the sound until Refresh
 * is called with its bit set.
 */
#include "engine/signal/effects/EqualizerEffect.h"

#include <memory>

#include "engine/signal/effects/EffectKind.h"

namespace snv {

namespace {

constexpr std::string_view Values[] = {"80 Hz dB",   "160 Hz dB",  "315 Hz dB",  "630 Hz dB",
                                       "1250 Hz dB", "2500 Hz dB", "5000 Hz dB", "10000 Hz dB"};

std::unique_ptr<EffectStage> Create(const EffectFormat& format) {
  return std::make_unique<EqualizerEffect>(format);
}

}  // namespace

extern const EffectKind EqualizerKind{"EQ", "equaliser", Values, &Create};

EqualizerEffect::EqualizerEffect(const EffectFormat& format)
    : EffectWithMemory(EqualizerKind.key, format, Bands, TailTracker::Fade::HalfSecond) {
  // The sections are members and need no heap, so a supported format is the sole condition here.
  if (format.Supported()) MemoryReady();
}

void EqualizerEffect::StoreValue(size_t index, double value, bool) {
  gains_[index] = static_cast<float>(fx::Limit(value, -40.0, 40.0));
}

void EqualizerEffect::Refresh(uint32_t changed) {
  for (int band = 0; band < Bands; ++band) {
    // Bit n stands for value n, which is also band n: a mask of 5 redesigns 80 Hz and 315 Hz and
    // leaves the others alone.
    if ((changed & (1u << band)) == 0) continue;
    BiquadCoefficients c = DesignPeaking(BandFrequencies[band], gains_[band], Format().rate);
    for (BiquadSection (&channel)[Bands] : sections_) channel[band].SetCoefficients(c);
  }
}

void EqualizerEffect::PrintValue(size_t index, std::string& out) const { AppendFixed(out, gains_[index], 4); }

void EqualizerEffect::ClearHistory() {
  for (BiquadSection (&channel)[Bands] : sections_)
    for (BiquadSection& section : channel) section.Clear();
}

int32_t EqualizerEffect::Filter(BiquadSection (&sections)[Bands], int32_t x) {
  for (int band = Bands - 1; band >= 0; --band) x = sections[band].Process(x);
  return x;
}

void EqualizerEffect::ProcessBlock(int32_t* left, int32_t* right, uint32_t frames) {
  for (uint32_t i = 0; i < frames; ++i) {
    left[i] = Filter(sections_[0], left[i]);
    // A null `right` means mono, and the second row of sections is then left untouched.
    if (right != nullptr) {
      right[i] = Filter(sections_[1], right[i]);
      tail_.EndFrame(left[i], right[i]);
    } else {
      tail_.EndFrame(left[i]);
    }
  }
}

}  // namespace snv
