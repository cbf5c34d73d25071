#pragma once

#include "engine/fonts/Component.h"
#include "engine/framework/Base.h"
#include "engine/framework/Stream.h"
#include "engine/framework/Unit.h"
#include "engine/signal/effects/EffectManager.h"
#include "engine/signal/effects/HeapArray.h"

// Runs the audio through the current effect chain and lets the effects ring
// out. Effect texts come from the font's presets (chunk "AUFX", one preset
// per component, applied when it is loaded or selected) and from AudioFX
// records in the stream. When the stream ends (MsgFinish), or at the end of
// the first sentence after a preset was applied, the tails are flushed:
// silence goes through the chain in blocks of 100 ms and what comes out is
// sent, faded if it does not end by itself.

namespace snv {

class AudioFXBase : public Base {
 public:
  static constexpr ChunkId ChunkIdAUFX = MakeChunkId("AUFX");
  // The most tail blocks one flush sends (30 seconds); every tail has faded
  // out long before.
  static constexpr int MaxTailBlocks = 300;

  using Base::Base;
  ~AudioFXBase() override;

  const char* GetName() const override;
  void DumpData(const uint8_t* data, uint32_t length) override;
  int Process(const uint8_t* units, uint32_t length) override;
  int LoadChunk(ChunkNode* chunk) override;
  int Activate(const Uuid& uuid) override;
  int SelectVoice(const CatalogueEntry& entry) override;
  // Releasing the current preset makes the next one current and removes
  // the chain: audio passes unchanged until a text builds a new one.
  int ReleaseVoice(const CatalogueEntry& entry) override;
  int QueryVoice(const CatalogueEntry& entry) override;
  // Drops every preset and the chain; not passed on.
  int UnloadAll() override;

  const ComponentList& Components() const { return components_; }
  const EffectManager& Effects() const { return effects_; }
  // Set whenever a preset's text is applied; the next sentence end flushes
  // the tails and clears it.
  bool PresetApplied() const { return presetApplied_; }

 private:
  struct Pass {
    bool finishSeen = false;
    bool flushWanted = false;
  };

  // Applies the current preset's text.
  void Apply(const Component* current);
  int Run(const uint8_t* units, uint32_t length);
  // One input unit: its records read and copied, its DATA processed.
  int CopyUnit(UnitReader& reader, Pass& pass);
  int FlushTails(bool finish);
  int SendTailBlock(uint32_t size);

  ComponentList components_{ChunkIdAUFX, [this](const Component* current) { Apply(current); },
                            ComponentList::AfterRelease::NextCurrent, ComponentList::Insertion::BeforeCurrent};
  EffectManager effects_;
  bool presetApplied_ = false;
  // Kept from call to call.
  UnitWriter unit_;
  Stream out_;
  HeapArray<uint8_t> block_;
};

}  // namespace snv
