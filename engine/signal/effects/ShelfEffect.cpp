/*
 * Runs each channel through its own pair of shelf filters, in place. StoreValue only limits and
 * keeps a gain; Refresh turns it into coefficients, so a new gain is not heard until Refresh has
 * run with its bit set. ProcessBlock ends each frame at the tail tracker, which may fade the
 * samples it is given.
 */
#include "engine/signal/effects/ShelfEffect.h"

#include <memory>

#include "engine/signal/effects/EffectKind.h"

namespace snv {

namespace {

constexpr std::string_view Values[] = {"bass dB", "treble dB"};
enum Value { Bass, Treble };

std::unique_ptr<EffectStage> Create(const EffectFormat& format) { return std::make_unique<ShelfEffect>(format); }

}  // namespace

extern const EffectKind ShelfKind{"SH", "bass and treble", Values, &Create};

ShelfEffect::ShelfEffect(const EffectFormat& format)
    : EffectWithMemory(ShelfKind.key, format, std::size(Values), TailTracker::Fade::HalfSecond) {
  // There are no delay lines to allocate, so a supported format is enough.
  if (format.Supported()) MemoryReady();
}

void ShelfEffect::StoreValue(size_t index, double value, bool) {
  float gain = static_cast<float>(fx::Limit(value, -40.0, 40.0));
  (index == Bass ? bass_ : treble_) = gain;
}

void ShelfEffect::Refresh(uint32_t changed) {
  double rate = Format().rate;
  // Bit n stands for value n: a mask of 1 redesigns the bass, 2 the treble, 3 both. Both channels
  // take the same coefficients but keep separate histories.
  if ((changed & (1u << Bass)) != 0) {
    BiquadCoefficients c = DesignLowShelf(BassFrequency, bass_, rate);
    for (Channel& channel : channels_) channel.bass.SetCoefficients(c);
  }
  if ((changed & (1u << Treble)) != 0) {
    BiquadCoefficients c = DesignHighShelf(TrebleFrequency, treble_, rate);
    for (Channel& channel : channels_) channel.treble.SetCoefficients(c);
  }
}

void ShelfEffect::PrintValue(size_t index, std::string& out) const {
  AppendFixed(out, index == Bass ? bass_ : treble_, 4);
}

void ShelfEffect::ClearHistory() {
  for (Channel& channel : channels_) {
    channel.bass.Clear();
    channel.treble.Clear();
  }
}

void ShelfEffect::ProcessBlock(int32_t* left, int32_t* right, uint32_t frames) {
  for (uint32_t i = 0; i < frames; ++i) {
    left[i] = channels_[0].Filter(left[i]);
    if (right != nullptr) {
      right[i] = channels_[1].Filter(right[i]);
      tail_.EndFrame(left[i], right[i]);
    } else {
      tail_.EndFrame(left[i]);
    }
  }
}

}  // namespace snv
