#include "engine/signal/effects/EffectKind.h"

namespace snv {

// Defined beside their effects.
extern const EffectKind ChorusKind;
extern const EffectKind ReverbKind;
extern const EffectKind GainKind;
extern const EffectKind ShelfKind;
extern const EffectKind EqualizerKind;
extern const EffectKind DelayKind;
extern const EffectKind PhaserKind;
extern const EffectKind BalanceKind;

namespace {

// The order in which an item's key is tested.
constexpr const EffectKind* Kinds[] = {
    &ChorusKind,     // CH
    &ReverbKind,     // RV
    &GainKind,       // GA
    &ShelfKind,      // SH
    &EqualizerKind,  // EQ
    &DelayKind,      // DL
    &PhaserKind,     // PH
    &BalanceKind,    // BA
};

}  // namespace

std::span<const EffectKind* const> EffectKinds() { return Kinds; }

const EffectKind* FindEffectKind(std::string_view keyText) {
  for (const EffectKind* kind : Kinds)
    if (keyText.find(kind->key) != std::string_view::npos) return kind;
  return nullptr;
}

const EffectKind* EffectKindOf(std::string_view key) {
  for (const EffectKind* kind : Kinds)
    if (kind->key == key) return kind;
  return nullptr;
}

}  // namespace snv
