#pragma once

#include "engine/framework/Base.h"
#include "engine/fonts/Component.h"

namespace snv {

// Runs the audio through the current effect chain.
class AudioFXBase : public Base {
 public:
  static constexpr ChunkId ChunkIdAUFX = MakeChunkId("AUFX");

  using Base::Base;
  ~AudioFXBase() override;

  const char* GetName() const override;
  void DumpData(const uint8_t* data, uint32_t length) override;
  int Process(const uint8_t* units, uint32_t length) override;
  int LoadChunk(ChunkNode* chunk) override;
  int Activate(const Uuid& uuid) override;
  int SelectVoice(const CatalogueEntry& entry) override;
  int ReleaseVoice(const CatalogueEntry& entry) override;
  int QueryVoice(const CatalogueEntry& entry) override;
  // Drops every component; not passed on.
  int UnloadAll() override;

  const ComponentList& Components() const { return components_; }

 private:
  // Makes the current component's effect presets the module's.
  void Apply(const Component* current);

  ComponentList components_{ChunkIdAUFX, [this](const Component* current) { Apply(current); }};
};

}  // namespace snv
