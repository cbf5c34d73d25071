#pragma once

#include "engine/framework/Base.h"
#include "engine/fonts/Component.h"

namespace snv {

// Decides pitch accents, boundary tones and phrase types.
class IntonationBase : public Base {
 public:
  static constexpr ChunkId ChunkIdINTO = MakeChunkId("INTO");

  using Base::Base;
  ~IntonationBase() override;

  const char* GetName() const override;
  void DumpData(const uint8_t* data, uint32_t length) override;
  int Process(const uint8_t* units, uint32_t length) override;
  int LoadChunk(ChunkNode* chunk) override;
  int Activate(const Uuid& uuid) override;
  int SelectVoice(const CatalogueEntry& entry) override;
  int ReleaseVoice(const CatalogueEntry& entry) override;
  int QueryVoice(const CatalogueEntry& entry) override;

  const ComponentList& Components() const { return components_; }

 private:
  // Makes the current component's intonation tables the module's.
  void Apply(const Component* current);

  ComponentList components_{ChunkIdINTO, [this](const Component* current) { Apply(current); },
                            ComponentList::AfterRelease::NextCurrent};
};

}  // namespace snv
