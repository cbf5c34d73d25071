#pragma once

#include "engine/signal/effects/EffectStage.h"
#include "engine/signal/effects/HeapArray.h"

// "DL": an echo. A ring of rate + 1 slots per channel holds one second;
// each frame writes x + feedback × (the sample d frames back) and outputs
// x + level × that sample.
//
// Values (limits in brackets): delay in ms [0, 1000] (printed "%1.0f");
// level [-4, 4] ("%1.4f"); feedback [-0.99, 0.99] ("%1.4f").

namespace snv {

class DelayEffect : public EffectWithMemory {
 public:
  explicit DelayEffect(const EffectFormat& format);

  uint32_t DelaySamples() const { return delay_; }
  uint32_t Slots() const { return slots_; }
  void ProcessBlock(int32_t* left, int32_t* right, uint32_t frames) override;

 protected:
  void StoreValue(size_t index, double value, bool fromDefinition) override;
  void Refresh(uint32_t changed) override;
  void PrintValue(size_t index, std::string& out) const override;
  void ClearHistory() override;

 private:
  int32_t Step(HeapArray<int32_t>& line, int32_t x) const;

  uint32_t slots_ = 0;  // rate + 1
  HeapArray<int32_t> lines_[2];
  uint32_t write_ = 0;
  uint32_t read_ = 0;
  uint32_t delay_ = 0;
  int32_t level_ = fx::One;
  int32_t feedback_ = 0;
};

}  // namespace snv
