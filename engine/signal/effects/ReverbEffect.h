#pragma once

#include "engine/signal/effects/EffectStage.h"
#include "engine/signal/effects/ReverbLines.h"

// "RV": the plate reverberation published by J. Dattorro (Effect Design,
// Part 1, 1997), without the modulation of its tank all-passes. One network
// for both channels: the input (the mean of the channels) passes a
// pre-delay, a bandwidth filter and four input all-passes into a tank of two
// halves feeding each other; seven taps per side make the output.
//
// Values (limits in brackets): pre-delay in ms [0, 100] (printed "%1.0f");
// bandwidth [0, 1] ("%1.3f"); damping [0, 1], kept as 1 - damping
// ("%1.3f"); decay [0, 1] ("%1.3f"); mix [0, 1], wet and dry 1 - wet
// ("%1.3f").

namespace snv {

class ReverbEffect : public EffectWithMemory {
 public:
  // The 26 lengths of the published design, in this order: input
  // all-passes, left tank (all-pass, delay, all-pass, delay), right tank,
  // left output taps, right output taps.
  static constexpr int LineCount = 26;
  static constexpr uint32_t DesignLengths[LineCount] = {
      142, 107, 379, 277,                    // input all-passes
      672, 4453, 1800, 3720,                 // left tank
      908, 4217, 2656, 3163,                 // right tank
      266, 2974, 1913, 1996, 1990, 187, 1066,  // left taps
      353, 3627, 1228, 2673, 2111, 335, 121,   // right taps
  };
  // A design length at a sample rate.
  static uint32_t LengthAt(uint32_t rate, uint32_t designLength);

  static constexpr int32_t InputDiffusion1 = 6144;
  static constexpr int32_t InputDiffusion2 = 5120;
  static constexpr int32_t DecayDiffusion1 = 5734;
  static constexpr int32_t DecayDiffusion2 = 4096;
  static constexpr int32_t OutputGain = 4096;

  explicit ReverbEffect(const EffectFormat& format);

  uint32_t PreDelaySamples() const { return preDelay_; }
  int32_t Wet() const { return wet_; }
  int32_t Dry() const { return dry_; }
  void ProcessBlock(int32_t* left, int32_t* right, uint32_t frames) override;

 protected:
  void StoreValue(size_t index, double value, bool fromDefinition) override;
  void Refresh(uint32_t changed) override;
  void PrintValue(size_t index, std::string& out) const override;
  void ClearHistory() override;

 private:
  // The taps in the order of DesignLengths.
  enum Tap { L266, L2974, L1913, L1996, L1990, L187, L1066, R353, R3627, R1228, R2673, R2111, R335, R121, Taps };

  bool AllocateLines(uint32_t rate);
  int32_t Diffuse(int32_t x);
  void LeftTank(int32_t u);
  void RightTank(int32_t u);
  int32_t LeftOutput();
  int32_t RightOutput();

  PreDelayLine preDelayLine_;
  AllPassLine input_[4];
  AllPassLine tankAllPass_[4];  // 672, 1800 (left), 908, 2656 (right)
  DelayLine tankDelay_[4];      // 4453, 3720 (left), 4217, 3163 (right)
  DelayLine taps_[Taps];

  int32_t bandwidthState_ = 0;
  int32_t leftDamping_ = 0;
  int32_t rightDamping_ = 0;
  int32_t leftToRight_ = 0;  // D: the left tank's output this frame
  int32_t feedback_ = 0;     // fb: the right tank's output, for the next frame

  uint32_t preDelay_ = 0;
  int32_t bandwidth_ = 0;
  int32_t damping_ = fx::One;  // 1 - damping
  int32_t decay_ = 0;
  int32_t wet_ = 0;
  int32_t dry_ = fx::One;
};

}  // namespace snv
