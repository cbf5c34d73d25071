#pragma once

#include "engine/signal/effects/EffectStage.h"

// "BA": stereo balance from -1 (left only) to 1 (right only); the channel
// away from the side keeps its level, the other is lowered. Mono audio
// passes unchanged.
//
// Values: balance, limited to -1..1 (printed "%1.4f").

namespace snv {

class BalanceEffect : public EffectStage {
 public:
  explicit BalanceEffect(const EffectFormat& format);

  int32_t LeftGain() const { return left_; }
  int32_t RightGain() const { return right_; }
  void ProcessBlock(int32_t* left, int32_t* right, uint32_t frames) override;

 protected:
  void StoreValue(size_t index, double value, bool fromDefinition) override;
  void Refresh(uint32_t) override {}
  void PrintValue(size_t index, std::string& out) const override;

 private:
  float balance_ = 0.0f;
  int32_t left_ = fx::One;
  int32_t right_ = fx::One;
};

}  // namespace snv
