#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "engine/signal/effects/EffectFormat.h"
#include "engine/signal/effects/EffectStage.h"

// The effects a definition can name. Each effect is a file that defines its
// kind; the table lists the kinds in the order their keys are tested, so
// adding an effect is its file and one line of the table.

namespace snv {

struct EffectKind {
  std::string_view key;   // at most 9 characters
  std::string_view name;  // what the effect is, for people
  std::span<const std::string_view> values;  // its values in definition order
  std::unique_ptr<EffectStage> (*create)(const EffectFormat& format);
};

// Every kind, in the order their keys are tested.
std::span<const EffectKind* const> EffectKinds();

// The kind of an item: the first kind whose key the item's key text holds,
// or nullptr.
const EffectKind* FindEffectKind(std::string_view keyText);
// The kind with exactly this key, or nullptr.
const EffectKind* EffectKindOf(std::string_view key);

}  // namespace snv
