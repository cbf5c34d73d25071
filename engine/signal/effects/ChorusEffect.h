#pragma once

#include "engine/signal/effects/EffectStage.h"
#include "engine/signal/effects/HeapArray.h"
#include "engine/signal/effects/LfoTable.h"

// "CH": a chorus. Each channel reads its 80 ms delay line at a distance that
// an oscillator sweeps between delay and delay + depth (left a sine, right a
// cosine), interpolating between neighbouring samples.
//
// Values (limits in brackets): delay in ms [0, 80] (kept as Q13 samples,
// printed "%1.1f"); depth in ms [0, 80] ("%1.1f"); LFO frequency in Hz
// [0.1, 100], 0 in a definition meaning 0.1 ("%1.1f"); mix [0, 1]
// ("%1.3f"); feedback [-0.99, 0.99] ("%1.3f"). Delay and depth together
// are held to the line: a distance beyond it reads the line's far end.

namespace snv {

class ChorusEffect : public EffectWithMemory {
 public:
  explicit ChorusEffect(const EffectFormat& format);

  uint32_t LineLength() const { return length_; }
  const LfoTable& Lfo() const { return lfo_; }
  float LfoFrequency() const { return frequency_; }
  void ProcessBlock(int32_t* left, int32_t* right, uint32_t frames) override;

 protected:
  void StoreValue(size_t index, double value, bool fromDefinition) override;
  void Refresh(uint32_t changed) override;
  void PrintValue(size_t index, std::string& out) const override;
  void ClearHistory() override;

 private:
  int32_t Step(HeapArray<int32_t>& line, int32_t x, int32_t sweep) const;
  uint32_t Wrapped(uint32_t position) const { return position >= length_ ? position - length_ : position; }

  uint32_t length_ = 0;  // rate × 80 / 1000
  int64_t maxDistance_ = 0;
  HeapArray<int32_t> lines_[2];
  LfoTable lfo_;
  uint32_t write_ = 0;
  int32_t delay_ = 0;     // Q13 samples
  float depth_ = 0.0f;    // samples
  float frequency_ = LfoTable::MinFrequency;
  int32_t mix_ = 0;
  int32_t feedback_ = 0;
};

}  // namespace snv
