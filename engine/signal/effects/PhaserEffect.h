#pragma once

#include "engine/signal/effects/EffectStage.h"
#include "engine/signal/effects/LfoTable.h"

// "PH": a phaser. Six first-order all-pass stages in series, their
// coefficient swept by an oscillator between 440 Hz and width × 6600 Hz
// (as fractions of half the rate), with feedback from the last stage;
// the output adds the all-pass signal to the input.
//
// Values (limits in brackets): mix [-4, 4] (printed "%1.4f"); sweep width
// [0, 100] ("%1.4f"); LFO frequency in Hz [0.1, 100], 0 in a definition
// meaning 0.1 ("%1.4f"); feedback [-0.99, 0.99] ("%1.4f").

namespace snv {

class PhaserEffect : public EffectWithMemory {
 public:
  static constexpr int Stages = 6;

  explicit PhaserEffect(const EffectFormat& format);

  const LfoTable& Lfo() const { return lfo_; }
  void ProcessBlock(int32_t* left, int32_t* right, uint32_t frames) override;

 protected:
  void StoreValue(size_t index, double value, bool fromDefinition) override;
  void Refresh(uint32_t changed) override;
  void PrintValue(size_t index, std::string& out) const override;
  void ClearHistory() override;

 private:
  struct Channel {
    int32_t states[Stages] = {};
    int32_t last = 0;  // the sixth stage's output, fed back
  };

  int32_t Step(Channel& channel, int32_t x, int32_t sweep) const;

  Channel channels_[2];
  LfoTable lfo_;
  int32_t mix_ = 0;
  float width_ = 0.0f;
  float frequency_ = LfoTable::MinFrequency;
  int32_t feedback_ = 0;
};

}  // namespace snv
