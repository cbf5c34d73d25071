#pragma once

#include <cstdint>
#include <cstdlib>

#include "engine/signal/effects/EffectFormat.h"
#include "engine/signal/effects/FixedPoint.h"

// What an effect with signal memory keeps to ring out: how long its output
// has stayed silent, how often it was asked whether its tail is done, and
// the fade that ends a tail that does not end by itself.
//
// Samples are centred (8-bit audio too), so silence is 0 for both sizes.

namespace snv {

class TailTracker {
 public:
  // How long a fade takes: half a second (chorus, equaliser, phaser,
  // shelving) or two seconds (delay, reverberation).
  enum class Fade { HalfSecond, TwoSeconds };

  void Configure(const EffectFormat& format, Fade fade);

  // After each frame of an enabled effect: the fade, then the silence count.
  void EndFrame(int32_t& left) {
    if (fading_) left = Faded(left, NextFadeGain());
    Count(Quiet(left));
  }
  void EndFrame(int32_t& left, int32_t& right) {
    if (fading_) {
      float gain = NextFadeGain();
      left = Faded(left, gain);
      right = Faded(right, gain);
    }
    Count(Quiet(left) && Quiet(right));
  }

  // The effect's own answer whether its tail is done; a second question
  // while it still sounds starts the fade.
  bool TailDone();
  // Forgets fading and the questions; the silence count stays.
  void Clear();

  uint32_t QuietSamples() const { return quietSamples_; }
  uint32_t QuietLimit() const { return quietLimit_; }
  uint32_t TailChecks() const { return tailChecks_; }
  bool Fading() const { return fading_; }
  float FadeGain() const { return fadeGain_; }

 private:
  bool Quiet(int32_t sample) const { return sample >= -silenceThreshold_ && sample <= silenceThreshold_; }
  void Count(bool quiet) {
    if (!quiet) {
      quietSamples_ = 0;
    } else if (quietSamples_ != UINT32_MAX) {
      ++quietSamples_;
    }
  }
  float NextFadeGain() {
    fadeGain_ -= fadeStep_;
    if (fadeGain_ < fadeFloor_) fadeGain_ = 0.0f;
    return fadeGain_;
  }
  static int32_t Faded(int32_t sample, float gain) { return fx::Trunc(static_cast<double>(sample) * gain); }

  int32_t silenceThreshold_ = 100;
  uint32_t quietSamples_ = 0;
  uint32_t quietLimit_ = 0;
  uint32_t tailChecks_ = 0;
  bool fading_ = false;
  float fadeGain_ = 0.0f;
  float fadeStep_ = 0.0f;
  float fadeFloor_ = 0.0f;
};

}  // namespace snv
