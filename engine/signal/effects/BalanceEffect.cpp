/*
 * Scales the two channels of a block by Q13 gains that are worked out whenever the balance value
 * is stored, so processing only multiplies and Refresh has nothing to do.
 */
#include "engine/signal/effects/BalanceEffect.h"

#include <memory>

#include "engine/signal/effects/EffectKind.h"

namespace snv {

namespace {

constexpr std::string_view Values[] = {"balance"};

std::unique_ptr<EffectStage> Create(const EffectFormat& format) { return std::make_unique<BalanceEffect>(format); }

}  // namespace

// A const at namespace scope is local to its file by default; extern lets the table of kinds refer
// to this one.
extern const EffectKind BalanceKind{"BA", "balance", Values, &Create};

BalanceEffect::BalanceEffect(const EffectFormat& format) : EffectStage(BalanceKind.key, format, 1) {}

void BalanceEffect::StoreValue(size_t, double value, bool) {
  balance_ = static_cast<float>(fx::Limit(value, -1.0, 1.0));
  double b = balance_;
  // A balance of 0.25 lowers left to 0.75 (6144 in Q13) and leaves right at One.
  left_ = b > 0 ? fx::ToQ13(1.0 - b) : fx::One;
  right_ = b < 0 ? fx::ToQ13(b + 1.0) : fx::One;
}

void BalanceEffect::PrintValue(size_t, std::string& out) const { AppendFixed(out, balance_, 4); }

void BalanceEffect::ProcessBlock(int32_t* left, int32_t* right, uint32_t frames) {
  if (right == nullptr) return;
  for (uint32_t i = 0; i < frames; ++i) {
    left[i] = fx::MulQ13(left[i], left_);
    right[i] = fx::MulQ13(right[i], right_);
  }
}

}  // namespace snv
