#pragma once

#include "engine/signal/effects/BiquadSection.h"
#include "engine/signal/effects/EffectStage.h"

// "SH": bass and treble. A low shelf at 1000 Hz and a high shelf at 2000 Hz
// (slope 1); a sample passes the high shelf, then the low one. A corner at
// or above half the rate passes the signal unchanged.
//
// Values: bass gain in dB, treble gain in dB, each limited to -40..40
// (printed "%1.4f").

namespace snv {

class ShelfEffect : public EffectWithMemory {
 public:
  static constexpr double BassFrequency = 1000;
  static constexpr double TrebleFrequency = 2000;

  explicit ShelfEffect(const EffectFormat& format);

  const BiquadSection& BassSection(int channel) const { return channels_[channel].bass; }
  const BiquadSection& TrebleSection(int channel) const { return channels_[channel].treble; }
  void ProcessBlock(int32_t* left, int32_t* right, uint32_t frames) override;

 protected:
  void StoreValue(size_t index, double value, bool fromDefinition) override;
  void Refresh(uint32_t changed) override;
  void PrintValue(size_t index, std::string& out) const override;
  void ClearHistory() override;

 private:
  struct Channel {
    BiquadSection bass;
    BiquadSection treble;
    int32_t Filter(int32_t x) { return bass.Process(treble.Process(x)); }
  };

  float bass_ = 0.0f;
  float treble_ = 0.0f;
  Channel channels_[2];
};

}  // namespace snv
