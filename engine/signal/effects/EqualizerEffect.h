#pragma once

#include "engine/signal/effects/BiquadSection.h"
#include "engine/signal/effects/EffectStage.h"

// "EQ": an eight-band equaliser of peaking sections one octave wide at 80,
// 160, 315, 630, 1250, 2500, 5000 and 10000 Hz. A sample passes them from
// the highest band down. A band at or above half the rate passes the
// signal unchanged.
//
// Values: the eight gains in dB, band by band from 80 Hz, each limited to
// -40..40 (printed "%1.4f").

namespace snv {

class EqualizerEffect : public EffectWithMemory {
 public:
  static constexpr int Bands = 8;
  static constexpr double BandFrequencies[Bands] = {80, 160, 315, 630, 1250, 2500, 5000, 10000};

  explicit EqualizerEffect(const EffectFormat& format);

  const BiquadSection& Section(int channel, int band) const { return sections_[channel][band]; }
  void ProcessBlock(int32_t* left, int32_t* right, uint32_t frames) override;

 protected:
  void StoreValue(size_t index, double value, bool fromDefinition) override;
  void Refresh(uint32_t changed) override;
  void PrintValue(size_t index, std::string& out) const override;
  void ClearHistory() override;

 private:
  int32_t Filter(BiquadSection (&sections)[Bands], int32_t x);

  float gains_[Bands] = {};
  BiquadSection sections_[2][Bands];
};

}  // namespace snv
