/*
 * Fills and sizes the oscillator tables. Allocate comes first and fixes the capacity; Build can
 * then be repeated for new settings without touching the heap.
 */
#include "engine/signal/effects/LfoTable.h"

#include <cmath>

#include "engine/signal/effects/FixedPoint.h"

namespace snv {

bool LfoTable::Allocate(const EffectFormat& format) {
  rate_ = format.rate;
  size_t capacity = static_cast<size_t>(format.rate * 10.0);
  if (!left_.Allocate(capacity)) return false;
  if (format.Stereo() && !right_.Allocate(capacity)) return false;
  length_ = 1;
  cursor_ = 0;
  return capacity > 0;
}

void LfoTable::Build(float frequency, double offset, double span) {
  cursor_ = 0;
  // The old table stays in use here, restarted from its first entry.
  if (left_.Empty() || frequency <= 0.0f) return;
  double period = static_cast<double>(rate_) / static_cast<double>(frequency);
  // At least one entry and at most the capacity: 48000 at 2 Hz gives 24000.
  uint32_t length = static_cast<uint32_t>(fx::Limit(period, 1.0, static_cast<double>(Capacity())));
  length_ = length;
  double scale = static_cast<double>(frequency) * fx::TwoPi;
  for (uint32_t i = 0; i < length; ++i) {
    double phase = scale * i / rate_;
    // The wave is brought to 0..1, so entries run between offset and offset + span.
    left_[i] = fx::Trunc((offset + (std::sin(phase) + 1.0) * span * 0.5) * fx::One);
    if (right_.Empty()) continue;
    right_[i] = fx::Trunc((offset + (std::cos(phase) + 1.0) * span * 0.5) * fx::One);
  }
}

}  // namespace snv
