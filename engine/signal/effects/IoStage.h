#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/signal/effects/EffectFormat.h"
#include "engine/signal/effects/EffectStage.h"
#include "engine/signal/effects/HeapArray.h"

// The head of an effect chain. The stages form a ring: the IoStage, its
// effects in definition order, and back to the IoStage. Every pass over the
// chain (processing, reading and writing settings, asking for the tail,
// clearing) starts at the first effect and ends when it comes back here, so
// it goes round the ring once.
//
// Processing converts the interleaved PCM into one 32-bit sample array per
// channel, hands the arrays through the enabled effects and writes them back
// clamped: 16-bit samples to -32767..32767, 8-bit to 0..255. 8-bit samples
// are centred on the way in (128 is 0) and back on the way out, so that
// gains, filters and fades work around silence and tails end.

namespace snv {

class IoStage {
 public:
  // Frames converted at a time: the arrays are sized once.
  static constexpr uint32_t BlockFrames = 1024;

  explicit IoStage(const EffectFormat& format);
  IoStage(const IoStage&) = delete;
  IoStage& operator=(const IoStage&) = delete;

  const EffectFormat& Format() const { return format_; }
  void Append(std::unique_ptr<EffectStage> effect) { effects_.push_back(std::move(effect)); }
  size_t EffectCount() const { return effects_.size(); }
  EffectStage& Effect(size_t index) const { return *effects_[index]; }

  // Runs a block of PCM in place; audio of a format the chain cannot work
  // on is left as it is.
  void ProcessBlock(uint8_t* bytes, uint32_t length);
  void WriteSettings(std::string& out) const;
  void ReadSettings(std::string_view text);
  // True when every effect with memory has rung out; the question stops at
  // the first that has not.
  bool TailDone();
  void ClearState();

 private:
  void Load(const uint8_t* bytes, uint32_t frames);
  void RunEffects(uint32_t frames);
  void Store(uint8_t* bytes, uint32_t frames) const;

  EffectFormat format_;
  std::vector<std::unique_ptr<EffectStage>> effects_;
  HeapArray<int32_t> left_;
  HeapArray<int32_t> right_;
};

}  // namespace snv
