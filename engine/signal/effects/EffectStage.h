#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/signal/effects/EffectFormat.h"
#include "engine/signal/effects/TailTracker.h"

// The operations every effect fills in, and what they share: the key, the
// enabled switch and the labels of the values.
//
// The chain runs each operation over its effects in order (IoStage); an
// effect only does its own part. A label is "$" name "=" as written in the
// definition; only labelled values are changed by settings texts and
// written by WriteSettings.

namespace snv {

class EffectStage {
 public:
  EffectStage(std::string_view key, const EffectFormat& format, size_t valueCount);
  virtual ~EffectStage();
  EffectStage(const EffectStage&) = delete;
  EffectStage& operator=(const EffectStage&) = delete;

  const std::string& Key() const { return key_; }
  // "$" key "=": the settings token that switches this effect.
  const std::string& SwitchToken() const { return switchToken_; }
  const EffectFormat& Format() const { return format_; }
  bool Enabled() const { return enabled_; }
  size_t ValueCount() const { return labels_.size(); }
  const std::string& Label(size_t index) const { return labels_[index]; }

  // A definition: the enabled flag, values and labels of the first item
  // whose key holds this effect's key (none: everything stays). A settings
  // text: the switch token and the labelled values it names.
  void ReadSettings(std::string_view text);
  // "KEY=1;" or "KEY=0;", then the label, printed value and ";" of each
  // labelled value.
  void WriteSettings(std::string& out) const;

  // Whether the effect can run: one whose memory could not be had passes
  // its samples unchanged.
  virtual bool Usable() const { return true; }
  // One block in place (right is null for mono); only called while enabled
  // and usable.
  virtual void ProcessBlock(int32_t* left, int32_t* right, uint32_t frames) = 0;
  // Whether the effect has rung out; an effect without memory always has.
  virtual bool TailDone() { return true; }
  // Forgets the signal history.
  virtual void ClearState() {}

 protected:
  // Keeps value `index` as read, limited to what the effect holds.
  virtual void StoreValue(size_t index, double value, bool fromDefinition) = 0;
  // Recomputes what depends on the values whose bits are set in `changed`.
  virtual void Refresh(uint32_t changed) = 0;
  // The value as WriteSettings prints it.
  virtual void PrintValue(size_t index, std::string& out) const = 0;

 private:
  void ReadDefinition(std::string_view text);
  void ReadSettingsText(std::string_view text);

  std::string key_;
  std::string switchToken_;
  EffectFormat format_;
  bool enabled_ = true;
  std::vector<std::string> labels_;
};

// An effect with signal memory: it rings out after the input ends, and
// fades when it does not by itself.
class EffectWithMemory : public EffectStage {
 public:
  EffectWithMemory(std::string_view key, const EffectFormat& format, size_t valueCount, TailTracker::Fade fade);

  bool Usable() const override { return hasMemory_; }
  bool TailDone() override;
  void ClearState() override;

  const TailTracker& Tail() const { return tail_; }

 protected:
  // Called by the effect's constructor when all of its memory was given.
  void MemoryReady() { hasMemory_ = true; }
  virtual void ClearHistory() = 0;

  TailTracker tail_;

 private:
  bool hasMemory_ = false;
};

// A value printed with a fixed number of decimals, the same in every locale.
void AppendFixed(std::string& out, double value, int decimals);

}  // namespace snv
