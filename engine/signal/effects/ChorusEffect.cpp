/*
 * Mixes each sample with an earlier one read from a circular line at a moving distance, and feeds
 * part of the sum back into the line. Stored values are converted to samples or Q13 at once; only
 * a change of depth or frequency rebuilds the oscillator table. For each frame, both channels use
 * the same write position and oscillator step, which move on after both are done, and the finished
 * output goes to the tail tracker.
 */
#include "engine/signal/effects/ChorusEffect.h"

#include <algorithm>
#include <memory>

#include "engine/signal/effects/EffectKind.h"

namespace snv {

namespace {

constexpr std::string_view Values[] = {"delay ms", "depth ms", "frequency Hz", "mix", "feedback"};
// The order must match Values and the definition, because these numbers are the value indexes and
// the bits of the changed mask.
enum Value { Delay, Depth, Frequency, Mix, Feedback };
constexpr double MaxMs = 80.0;

std::unique_ptr<EffectStage> Create(const EffectFormat& format) { return std::make_unique<ChorusEffect>(format); }

}  // namespace

extern const EffectKind ChorusKind{"CH", "chorus", Values, &Create};

ChorusEffect::ChorusEffect(const EffectFormat& format)
    : EffectWithMemory(ChorusKind.key, format, std::size(Values), TailTracker::Fade::HalfSecond) {
  // Leaving early, here or when an allocation fails, skips MemoryReady, so the effect reports
  // itself unusable and its samples pass unchanged.
  if (!format.Supported()) return;
  length_ = format.rate * 80 / 1000;
  // The farthest read, k + 2 slots behind the newest sample, stays inside
  // the line.
  maxDistance_ = (int64_t{length_ - 2} << fx::QBits) + (fx::One - 1);
  for (uint32_t c = 0; c < format.channels; ++c)
    if (!lines_[c].Allocate(length_)) return;
  if (!lfo_.Allocate(format)) return;
  MemoryReady();
}

void ChorusEffect::StoreValue(size_t index, double value, bool fromDefinition) {
  double rate = Format().rate;
  switch (index) {
    case Delay:
      // The factor 8.192 is 8192 / 1000, from milliseconds to Q13 samples: 10 ms at 44100 Hz
      // stands for 441 samples. The largest case, 80 ms at 192000 Hz, is 15360 x 8192 and fits 32
      // bits.
      delay_ = fx::Trunc(fx::Limit(value, 0.0, MaxMs) * rate * 8.192);
      break;
    case Depth:
      depth_ = static_cast<float>(fx::Limit(value, 0.0, MaxMs) * rate * 0.001);
      break;
    case Frequency:
      if (value == 0.0 && fromDefinition) value = LfoTable::MinFrequency;
      frequency_ = static_cast<float>(fx::Limit(value, LfoTable::MinFrequency, LfoTable::MaxFrequency));
      break;
    case Mix:
      mix_ = fx::ToQ13(fx::Limit(value, 0.0, 1.0));
      break;
    case Feedback:
      feedback_ = fx::ToQ13(fx::Limit(value, -0.99, 0.99));
      break;
  }
}

void ChorusEffect::Refresh(uint32_t changed) {
  if ((changed & ((1u << Depth) | (1u << Frequency))) != 0) lfo_.Build(frequency_, 0.0, depth_);
}

void ChorusEffect::PrintValue(size_t index, std::string& out) const {
  // Without a rate the stored times are 0, and the substitute of 1 avoids dividing by zero.
  double rate = Format().rate > 0 ? Format().rate : 1.0;
  switch (index) {
    case Delay:
      AppendFixed(out, delay_ / (rate * 8.192), 1);
      break;
    case Depth:
      AppendFixed(out, depth_ / (rate * 0.001), 1);
      break;
    case Frequency:
      AppendFixed(out, frequency_, 1);
      break;
    case Mix:
      AppendFixed(out, fx::FromQ13(mix_), 3);
      break;
    case Feedback:
      AppendFixed(out, fx::FromQ13(feedback_), 3);
      break;
  }
}

// The write position can stay where it is, since any place in a silent line is equal.
void ChorusEffect::ClearHistory() {
  for (HeapArray<int32_t>& line : lines_) line.Zero();
}

int32_t ChorusEffect::Step(HeapArray<int32_t>& line, int32_t x, int32_t sweep) const {
  int64_t distance = std::min(int64_t{sweep} + delay_, maxDistance_);
  // Splits the distance into whole samples and a fraction: 20480 is 2.5 samples, so k is 2 and the
  // two neighbours count half each.
  auto k = static_cast<uint32_t>(distance >> fx::QBits);
  int64_t frac = distance & (fx::One - 1);
  int64_t nearer = line[Wrapped(write_ + k + 1)];
  int64_t farther = line[Wrapped(write_ + k + 2)];
  int64_t interpolated = nearer + ((frac * (farther - nearer)) >> fx::QBits);
  int32_t wet = fx::Wrap(int64_t{x} + fx::MulQ13(fx::Wrap(interpolated), mix_));
  // Must come after the reads: at the greatest distance the farther read wraps round to this very
  // slot, which still holds the oldest sample.
  line[write_] = fx::Wrap(int64_t{x} + fx::MulQ13(feedback_, wet));
  // Divides by 1 + mix + feedback to hold the level down: with mix 0.5 and feedback 0.25, a wet of
  // 7000 becomes 4000. The limits on both values keep the divisor above 0.
  return fx::Wrap((int64_t{wet} * fx::One) / (int64_t{mix_} + feedback_ + fx::One));
}

void ChorusEffect::ProcessBlock(int32_t* left, int32_t* right, uint32_t frames) {
  for (uint32_t i = 0; i < frames; ++i) {
    left[i] = Step(lines_[0], left[i], lfo_.Left());
    if (right != nullptr) right[i] = Step(lines_[1], right[i], lfo_.Right());
    lfo_.Advance();
    // The position moves downwards, so older samples lie at higher indexes and Step adds the
    // distance to it.
    write_ = write_ == 0 ? length_ - 1 : write_ - 1;
    if (right != nullptr) {
      tail_.EndFrame(left[i], right[i]);
    } else {
      tail_.EndFrame(left[i]);
    }
  }
}

}  // namespace snv
