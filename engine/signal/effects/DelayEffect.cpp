/*
 * Adds a delayed copy to each sample, using a ring per channel and a read position that runs a
 * fixed number of slots from the write position. Storing a delay only keeps its length; Refresh
 * then places the read position, so it has to follow. Both positions are shared by the channels
 * and move once per frame, after both have been processed.
 */
#include "engine/signal/effects/DelayEffect.h"

#include <algorithm>
#include <memory>

#include "engine/signal/effects/EffectKind.h"

namespace snv {

namespace {

constexpr std::string_view Values[] = {"delay ms", "level", "feedback"};
enum Value { Delay, Level, Feedback };

std::unique_ptr<EffectStage> Create(const EffectFormat& format) { return std::make_unique<DelayEffect>(format); }

}  // namespace

extern const EffectKind DelayKind{"DL", "delay", Values, &Create};

DelayEffect::DelayEffect(const EffectFormat& format)
    : EffectWithMemory(DelayKind.key, format, std::size(Values), TailTracker::Fade::TwoSeconds) {
  if (!format.Supported()) return;
  // The extra slot keeps the longest delay apart from a delay of 0: at 8000 Hz, 1000 ms is 8000
  // samples, which in a ring of 8000 slots would land on the write slot itself.
  slots_ = format.rate + 1;
  for (uint32_t c = 0; c < format.channels; ++c)
    if (!lines_[c].Allocate(slots_)) return;
  MemoryReady();
}

void DelayEffect::StoreValue(size_t index, double value, bool) {
  switch (index) {
    case Delay: {
      double samples = fx::Limit(value, 0.0, 1000.0) * Format().rate * 0.001;
      // Fractions of a sample are dropped: 10 ms at 22050 Hz is kept as 220 samples, which
      // PrintValue turns back into 9.98 and prints as 10.
      delay_ = std::min(static_cast<uint32_t>(samples), Format().rate);
      break;
    }
    case Level:
      level_ = fx::ToQ13(fx::Limit(value, -4.0, 4.0));
      break;
    case Feedback:
      feedback_ = fx::ToQ13(fx::Limit(value, -0.99, 0.99));
      break;
  }
}

void DelayEffect::Refresh(uint32_t changed) {
  // With an unsupported format there are no slots, and the remainder would divide by zero. A new
  // delay moves only the read position, so the recorded sound stays in the ring.
  if ((changed & (1u << Delay)) != 0 && slots_ > 0) read_ = (write_ + delay_) % slots_;
}

void DelayEffect::PrintValue(size_t index, std::string& out) const {
  switch (index) {
    case Delay:
      AppendFixed(out, Format().rate > 0 ? delay_ / (Format().rate * 0.001) : 0.0, 0);
      break;
    case Level:
      AppendFixed(out, fx::FromQ13(level_), 4);
      break;
    case Feedback:
      AppendFixed(out, fx::FromQ13(feedback_), 4);
      break;
  }
}

void DelayEffect::ClearHistory() {
  for (HeapArray<int32_t>& line : lines_) line.Zero();
}

// With a delay of 0 the read slot is the one just written.
int32_t DelayEffect::Step(HeapArray<int32_t>& line, int32_t x) const {
  // The slot takes the input plus the fed-back echo, so repeats fade by feedback, while level
  // affects only what is heard.
  line[write_] = fx::Wrap(int64_t{x} + fx::MulQ13(line[read_], feedback_));
  return fx::Wrap(int64_t{x} + fx::MulQ13(line[read_], level_));
}

void DelayEffect::ProcessBlock(int32_t* left, int32_t* right, uint32_t frames) {
  for (uint32_t i = 0; i < frames; ++i) {
    left[i] = Step(lines_[0], left[i]);
    if (right != nullptr) right[i] = Step(lines_[1], right[i]);
    // Both positions step down together, which keeps them delay_ slots apart: with write_ at 5 and
    // a delay of 3, slot 8 was written three frames ago.
    write_ = write_ == 0 ? slots_ - 1 : write_ - 1;
    read_ = read_ == 0 ? slots_ - 1 : read_ - 1;
    if (right != nullptr) {
      tail_.EndFrame(left[i], right[i]);
    } else {
      tail_.EndFrame(left[i]);
    }
  }
}

}  // namespace snv
