#pragma once

#include "engine/signal/effects/EffectStage.h"

// "GA": one gain in dB for both channels, y = (x × factor) >> 13 with the
// factor trunc(10^(dB × 0.05) × 8192).
//
// Values: gain in dB, limited to -120..60 (printed "%1.2f" from the
// factor; a factor of 0 prints as -120).

namespace snv {

class GainEffect : public EffectStage {
 public:
  static constexpr double MinDb = -120.0;
  static constexpr double MaxDb = 60.0;

  explicit GainEffect(const EffectFormat& format);

  int32_t Factor() const { return factor_; }
  void ProcessBlock(int32_t* left, int32_t* right, uint32_t frames) override;

 protected:
  void StoreValue(size_t index, double value, bool fromDefinition) override;
  void Refresh(uint32_t) override {}
  void PrintValue(size_t index, std::string& out) const override;

 private:
  int32_t factor_ = fx::One;
};

}  // namespace snv
