/*
 * Sends each sample through a chain of all-pass stages whose coefficient follows an oscillator
 * table, and adds the result to the input. StoreValue keeps the limited settings, Refresh rebuilds
 * the table when the sweep changes, and ProcessBlock calls Step per channel and then moves the
 * shared cursor. Feedback links the frames: Step leaves its last stage's output in the channel for
 * the next sample.
 */
#include "engine/signal/effects/PhaserEffect.h"

#include <memory>

#include "engine/signal/effects/EffectKind.h"

namespace snv {

namespace {

constexpr std::string_view Values[] = {"mix", "sweep width", "frequency Hz", "feedback"};
// The order must match Values, and each enumerator is also the bit number tested in Refresh.
enum Value { Mix, Width, Frequency, Feedback };

std::unique_ptr<EffectStage> Create(const EffectFormat& format) { return std::make_unique<PhaserEffect>(format); }

}  // namespace

extern const EffectKind PhaserKind{"PH", "phaser", Values, &Create};

PhaserEffect::PhaserEffect(const EffectFormat& format)
    : EffectWithMemory(PhaserKind.key, format, std::size(Values), TailTracker::Fade::HalfSecond) {
  if (!format.Supported()) return;
  // Without its tables the effect returns before MemoryReady.
  if (!lfo_.Allocate(format)) return;
  MemoryReady();
}

void PhaserEffect::StoreValue(size_t index, double value, bool fromDefinition) {
  switch (index) {
    case Mix:
      mix_ = fx::ToQ13(fx::Limit(value, -4.0, 4.0));
      break;
    case Width:
      width_ = static_cast<float>(fx::Limit(value, 0.0, 100.0));
      break;
    case Frequency:
      if (value == 0.0 && fromDefinition) value = LfoTable::MinFrequency;
      frequency_ = static_cast<float>(fx::Limit(value, LfoTable::MinFrequency, LfoTable::MaxFrequency));
      break;
    case Feedback:
      // The magnitude stays below One (at most 8110 of 8192), so the fed-back part shrinks on each
      // pass.
      feedback_ = fx::ToQ13(fx::Limit(value, -0.99, 0.99));
      break;
  }
}

// The sweep limits as fractions of half the rate, and the table between them.
void PhaserEffect::Refresh(uint32_t changed) {
  // Mix and feedback do not shape the table, and rebuilding it would send the cursor back to the
  // start.
  if ((changed & ((1u << Width) | (1u << Frequency))) == 0) return;
  auto half = static_cast<float>(Format().rate / 2);
  if (half <= 0.0f) return;
  float low = 440.0f / half;
  float high = width_ * 6600.0f / half;
  // At rate 48000 and width 1, low is 0.0183 and high 0.275. With width 0 the span is negative and
  // the sweep runs from low down to 0.
  lfo_.Build(frequency_, low, high - low);
}

void PhaserEffect::PrintValue(size_t index, std::string& out) const {
  switch (index) {
    case Mix:
      AppendFixed(out, fx::FromQ13(mix_), 4);
      break;
    case Width:
      AppendFixed(out, width_, 4);
      break;
    case Frequency:
      AppendFixed(out, frequency_, 4);
      break;
    case Feedback:
      AppendFixed(out, fx::FromQ13(feedback_), 4);
      break;
  }
}

// The fed-back output is kept: it is no signal history of the stages.
void PhaserEffect::ClearHistory() {
  for (Channel& channel : channels_)
    for (int32_t& state : channel.states) state = 0;
}

int32_t PhaserEffect::Step(Channel& channel, int32_t x, int32_t sweep) const {
  int64_t a = sweep;
  // This is (1 - a) / (1 + a) in Q13: a = 0 gives 8192, a = 4096 gives 2730. Both sweep limits are
  // at least 0, so the divisor is no less than 8192.
  int64_t k = ((fx::One - a) * fx::One) / (a + fx::One);
  int32_t v = fx::Wrap(int64_t{x} + fx::MulQ13(feedback_, channel.last));
  for (int32_t& state : channel.states) {
    // The product is negated before the shift, which rounds down: a product of 1 gives -1 here,
    // where negating after the shift would give 0.
    int32_t out = fx::Wrap(int64_t{fx::Wrap((-(k * v)) >> fx::QBits)} + state);
    // The state needs the new output, so it is updated after `out` and before v moves on to the
    // next stage.
    state = fx::Wrap(int64_t{v} + fx::MulQ13(k, out));
    v = out;
  }
  // Stored before mixing, so the mix setting does not alter the feedback.
  channel.last = v;
  return fx::Wrap(int64_t{x} + fx::MulQ13(v, mix_));
}

void PhaserEffect::ProcessBlock(int32_t* left, int32_t* right, uint32_t frames) {
  for (uint32_t i = 0; i < frames; ++i) {
    left[i] = Step(channels_[0], left[i], lfo_.Left());
    if (right != nullptr) right[i] = Step(channels_[1], right[i], lfo_.Right());
    // One step per frame, after both channels have read, keeps the sine and cosine a quarter
    // period apart.
    lfo_.Advance();
    if (right != nullptr) {
      tail_.EndFrame(left[i], right[i]);
    } else {
      tail_.EndFrame(left[i]);
    }
  }
}

}  // namespace snv
