#pragma once

#include "engine/framework/Base.h"
#include "engine/fonts/Component.h"
#include "engine/framework/Stream.h"
#include "engine/framework/Unit.h"
#include "engine/prosody/IntonationMarks.h"
#include "engine/prosody/IntonationTables.h"

namespace snv {

// Decides pitch accents, boundary tones and phrase types by the tables of
// its current data set ("INTO"), or by a fixed built-in pattern without one,
// and writes them into the words as PCAccent, PCAP, PCRP, PCIP with their
// VMTone, VMDefineAP and VMDefineIP records.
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
  // The decoded tables of the current data set; empty without one.
  const IntonationTables& Tables() const { return tables_; }
  bool HasTables() const { return hasTables_; }

 private:
  // Decodes the current component's tables; without one, or when its data
  // cannot be decoded, the built-in output is used.
  void Apply(const Component* current);
  int Decide(const uint8_t* units, uint32_t length);

  ComponentList components_{ChunkIdINTO, [this](const Component* current) { Apply(current); },
                            ComponentList::AfterRelease::NextCurrent};
  IntonationTables tables_;
  bool hasTables_ = false;
  // Kept from call to call.
  IntonationMarks marks_;
  UnitWriter unit_;
  Stream out_;
};

}  // namespace snv
