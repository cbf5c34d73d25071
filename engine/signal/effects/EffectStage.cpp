/*
 * Reads an effect's switch and values from text, hands them to the concrete effect and prints them
 * back. A definition sets every value and its label; a settings text later reaches values only
 * through those labels, so the definition has to be read first. In both cases all values are
 * stored before a single Refresh, because derived data can depend on several of them. Effects with
 * memory add a tail tracker and a flag that says whether their memory is complete.
 */
#include "engine/signal/effects/EffectStage.h"

#include <charconv>

#include "engine/signal/effects/EffectText.h"

namespace snv {

EffectStage::EffectStage(std::string_view key, const EffectFormat& format, size_t valueCount)
    : key_(key), switchToken_(std::string(1, fx::SettingsMark) + std::string(key) + "="), format_(format),
      labels_(valueCount) {}

EffectStage::~EffectStage() = default;

void EffectStage::ReadSettings(std::string_view text) {
  if (!text.empty() && text[0] == fx::SettingsMark) {
    ReadSettingsText(text);
  } else {
    ReadDefinition(text);
  }
}

void EffectStage::ReadDefinition(std::string_view text) {
  std::optional<fx::KeyPlace> place = fx::FindItemKey(text, key_);
  if (!place) return;
  fx::ItemFields fields(text, *place);
  enabled_ = fields.ReadFlag().enabled;
  // The fields are read in sequence, so every value is taken in turn, even one without a label.
  for (size_t i = 0; i < labels_.size(); ++i) {
    fx::ItemFields::Value value = fields.NextValue();
    labels_[i] = std::string(value.label);
    StoreValue(i, value.number, true);
  }
  Refresh(~0u);
}

void EffectStage::ReadSettingsText(std::string_view text) {
  if (std::optional<bool> on = fx::ReadSwitch(text, switchToken_)) enabled_ = *on;
  uint32_t changed = 0;
  for (size_t i = 0; i < labels_.size(); ++i) {
    // A value without a label cannot be named in a settings text and keeps what the definition
    // gave it.
    if (labels_[i].empty()) continue;
    if (std::optional<double> value = fx::ReadLabelledValue(text, labels_[i])) {
      StoreValue(i, *value, false);
      // The mask has 32 bits, which limits an effect to 32 values.
      changed |= 1u << i;
    }
  }
  if (changed != 0) Refresh(changed);
}

// The key is written without the leading mark, which is how EffectManager tells switches from
// labelled values. With a label "$pan=" a balance of 0.25 gives "BA=1;$pan=0.2500;".
void EffectStage::WriteSettings(std::string& out) const {
  out += key_;
  out += enabled_ ? "=1;" : "=0;";
  for (size_t i = 0; i < labels_.size(); ++i) {
    if (labels_[i].empty()) continue;
    out += labels_[i];
    PrintValue(i, out);
    out += ';';
  }
}

EffectWithMemory::EffectWithMemory(std::string_view key, const EffectFormat& format, size_t valueCount,
                                   TailTracker::Fade fade)
    : EffectStage(key, format, valueCount) {
  tail_.Configure(format, fade);
}

// A disabled effect sounds no tail of its own: asking it must not keep the
// effects after it from being asked (and faded).
bool EffectWithMemory::TailDone() { return !hasMemory_ || !Enabled() || tail_.TailDone(); }

void EffectWithMemory::ClearState() {
  tail_.Clear();
  // ClearHistory runs only when all memory was given, so it need not deal with a partly allocated
  // effect.
  if (hasMemory_) ClearHistory();
}

void AppendFixed(std::string& out, double value, int decimals) {
  // A double has at most 309 digits before the point, so with sign and point there is room for 89
  // decimals. If the text did not fit, nothing would be appended.
  char text[400];
  auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (error != std::errc()) return;
  out.append(text, end);
}

}  // namespace snv
