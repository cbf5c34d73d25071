/*
 * Derives the silence and fade limits from the format, and decides when a tail is over or must be
 * faded out.
 */
#include "engine/signal/effects/TailTracker.h"

namespace snv {

void TailTracker::Configure(const EffectFormat& format, Fade fade) {
  silenceThreshold_ = format.EightBit() ? 10 : 100;
  quietLimit_ = static_cast<uint32_t>(format.rate * 0.25);
  double rate = format.rate > 0 ? format.rate : 1.0;
  fadeStep_ = static_cast<float>((fade == Fade::HalfSecond ? 2.0 : 0.5) / rate);
  fadeFloor_ = static_cast<float>(1.0 / rate);
}

bool TailTracker::TailDone() {
  // At 48000 Hz the limit is 12000, so the tail ends once 12001 frames in a row were quiet.
  if (quietSamples_ > quietLimit_) {
    fading_ = false;
    tailChecks_ = 0;
    return true;
  }
  uint32_t before = tailChecks_;
  if (tailChecks_ != UINT32_MAX) ++tailChecks_;
  if (before > 0 && !fading_) {
    fading_ = true;
    fadeGain_ = 1.0f;
  }
  return false;
}

void TailTracker::Clear() {
  fading_ = false;
  fadeGain_ = 0.0f;
  tailChecks_ = 0;
}

}  // namespace snv
