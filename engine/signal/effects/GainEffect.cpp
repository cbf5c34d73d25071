/*
 * Multiplies samples by one Q13 factor, which StoreValue derives from decibels and PrintValue
 * converts back. Only the factor is kept, so a printed gain shows its rounding.
 */
#include "engine/signal/effects/GainEffect.h"

#include <cmath>
#include <memory>

#include "engine/signal/effects/EffectKind.h"

namespace snv {

namespace {

constexpr std::string_view Values[] = {"gain dB"};

std::unique_ptr<EffectStage> Create(const EffectFormat& format) { return std::make_unique<GainEffect>(format); }

}  // namespace

extern const EffectKind GainKind{"GA", "gain", Values, &Create};

GainEffect::GainEffect(const EffectFormat& format) : EffectStage(GainKind.key, format, 1) {}

void GainEffect::StoreValue(size_t, double value, bool) {
  // The 0.05 is 1/20, for amplitude decibels: 6 dB gives 1.9953 and a factor of 16345.
  factor_ = fx::ToQ13(std::pow(10.0, fx::Limit(value, MinDb, MaxDb) * 0.05));
}

void GainEffect::PrintValue(size_t, std::string& out) const {
  // The logarithm of 0 is not finite. -80 dB already truncates to factor 0 (0.8192) and so prints
  // as -120.
  AppendFixed(out, factor_ > 0 ? 20.0 * std::log10(fx::FromQ13(factor_)) : MinDb, 2);
}

void GainEffect::ProcessBlock(int32_t* left, int32_t* right, uint32_t frames) {
  for (uint32_t i = 0; i < frames; ++i) left[i] = fx::MulQ13(left[i], factor_);
  if (right == nullptr) return;
  for (uint32_t i = 0; i < frames; ++i) right[i] = fx::MulQ13(right[i], factor_);
}

}  // namespace snv
