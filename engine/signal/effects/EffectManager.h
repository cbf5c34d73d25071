#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/signal/effects/EffectFormat.h"
#include "engine/signal/effects/IoStage.h"

// The effect chain of one engine and what sets it: definition texts build a
// new chain, settings texts (beginning with "$") change the chain there is,
// switch single effects or all processing, and a new audio format rebuilds
// the chain with the values it had.

namespace snv {

class EffectManager {
 public:
  // Effects one chain holds at most; items beyond are not read. Each effect
  // sizes its lines for the largest values (a chorus at 44100 Hz takes
  // 3.5 MB), so a text of many items must not take all the memory there is.
  static constexpr size_t MaxEffects = 16;

  EffectManager() = default;
  EffectManager(const EffectManager&) = delete;
  EffectManager& operator=(const EffectManager&) = delete;

  void ApplyText(std::string_view text);
  void SetFormat(uint32_t bits, uint32_t rate, uint32_t channels);
  // Runs the bytes through the chain in place when there is one and
  // processing is on.
  void ProcessPcm(uint8_t* bytes, uint32_t length);
  bool TailDone();
  void ClearState();
  void DestroyChain() { chain_.reset(); }

  const EffectFormat& Format() const { return format_; }
  bool Processing() const { return processing_; }
  const IoStage* Chain() const { return chain_.get(); }
  // The last definition applied, as given (rewritten by format changes).
  const std::string& Definition() const { return definition_; }
  // What WriteSettings gives for the whole chain; empty without one.
  std::string CurrentSettings() const;

 private:
  void BuildChain(std::string_view working);

  EffectFormat format_;
  std::unique_ptr<IoStage> chain_;
  bool processing_ = false;
  std::string definition_;
};

}  // namespace snv
