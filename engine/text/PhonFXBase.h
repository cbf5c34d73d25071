#pragma once

#include "engine/framework/Base.h"
#include "engine/fonts/Component.h"

namespace snv {

// Rewrites phoneme strings by the rules of its component.
class PhonFXBase : public Base {
 public:
  static constexpr ChunkId ChunkIdPHFX = MakeChunkId("PHFX");

  using Base::Base;
  ~PhonFXBase() override;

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
  // Makes the current component's phoneme-rewriting rules the module's.
  void Apply(const Component* current);

  ComponentList components_{ChunkIdPHFX, [this](const Component* current) { Apply(current); }};
};

}  // namespace snv
