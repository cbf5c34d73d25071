#include "engine/signal/effects/EffectManager.h"

#include "engine/signal/effects/EffectKind.h"
#include "engine/signal/effects/EffectText.h"
#include "engine/signal/effects/SettingsMerge.h"

namespace snv {

namespace {

constexpr std::string_view ProcessingSwitch = "$FX=";

// The "KEY=1;" and "KEY=0;" of settings, without the labelled values.
std::string SwitchesOf(std::string_view settings) {
  std::string switches;
  size_t start = 0;
  while (start < settings.size()) {
    size_t end = settings.find(';', start);
    if (end == std::string_view::npos) end = settings.size();
    std::string_view token = settings.substr(start, end + 1 - start);
    if (!token.empty() && token[0] != fx::SettingsMark) switches += token;
    start = end + 1;
  }
  return switches;
}

}  // namespace

void EffectManager::ApplyText(std::string_view text) {
  std::string working;
  if (text.empty() || text[0] != fx::SettingsMark) {
    processing_ = true;
    definition_ = std::string(text);
    working = fx::WorkingText(text);
    BuildChain(working);
    text = working;
  }
  if (std::optional<bool> on = fx::ReadSwitch(text, ProcessingSwitch)) processing_ = *on;
  if (chain_) chain_->ReadSettings(text);
}

void EffectManager::BuildChain(std::string_view working) {
  DestroyChain();
  chain_ = std::make_unique<IoStage>(format_);
  for (const fx::EffectItem& item : fx::ReadItems(working)) {
    if (chain_->EffectCount() == MaxEffects) break;
    std::string_view keyText = working.substr(item.start, item.keyEnd - item.start);
    if (const EffectKind* kind = FindEffectKind(keyText)) chain_->Append(kind->create(format_));
  }
}

void EffectManager::SetFormat(uint32_t bits, uint32_t rate, uint32_t channels) {
  EffectFormat format{bits, rate, channels};
  if (!chain_) {
    format_ = format;
    processing_ = false;
    return;
  }
  // The same format again keeps the chain, its history and its values.
  if (format == format_) return;
  std::string settings = CurrentSettings();
  // A chain without a rate it could work at (before the first format) holds
  // its times as 0 samples: its values come from the definition as given.
  if (!format_.Supported()) settings = SwitchesOf(settings);
  format_ = format;
  std::string merged = fx::MergeSettings(definition_, settings);
  bool processing = processing_;
  DestroyChain();
  ApplyText(merged);
  // A chain switched off stays off in its new format.
  processing_ = processing;
}

void EffectManager::ProcessPcm(uint8_t* bytes, uint32_t length) {
  if (chain_ && processing_) chain_->ProcessBlock(bytes, length);
}

bool EffectManager::TailDone() { return !chain_ || chain_->TailDone(); }

void EffectManager::ClearState() {
  if (chain_) chain_->ClearState();
}

std::string EffectManager::CurrentSettings() const {
  std::string settings;
  if (chain_) chain_->WriteSettings(settings);
  return settings;
}

}  // namespace snv
