#pragma once

#include "engine/framework/Base.h"
#include "engine/framework/Stream.h"
#include "engine/framework/Unit.h"
#include "engine/prosody/FeatureModel.h"
#include "engine/prosody/VoiceModelList.h"

namespace snv {

// Turns phonemes into timed microsegment records: the feature model of each
// call, the current unit pool's choice of microsegments, the duration
// model's timing and the tone model's targets, by the voice models a font
// loads here ("MSEG" unit pools, "DURA" duration models, "TOBI" tone models).
class Phon2MSegBase : public Base {
 public:
  static constexpr ChunkId ChunkIdMSEG = MakeChunkId("MSEG");
  static constexpr ChunkId ChunkIdDURA = MakeChunkId("DURA");
  static constexpr ChunkId ChunkIdTOBI = MakeChunkId("TOBI");

  using Base::Base;
  ~Phon2MSegBase() override;

  const char* GetName() const override;
  void DumpState() override;
  void DumpData(const uint8_t* data, uint32_t length) override;
  int LoadChunk(ChunkNode* chunk) override;
  int Process(const uint8_t* units, uint32_t length) override;
  int Activate(const Uuid& uuid) override;
  int SelectVoice(const CatalogueEntry& entry) override;
  int ReleaseVoice(const CatalogueEntry& entry) override;
  int QueryVoice(const CatalogueEntry& entry) override;

  // For MSeg2AudioBase, which renders with the pools held here: the loaded
  // model with this key, and the current unit pool (nullptr when none).
  CMSegObject* FindModel(const Uuid& uuid) const { return models_.Find(uuid); }
  CMSegPool* CurrentPool() const { return models_.CurrentPool(); }

  const VoiceModelList& Models() const { return models_; }
  // The feature model of the last call.
  const FeatureModel& Features() const { return features_; }

 private:
  int LoadModel(ChunkNode& chunk, const Uuid& key);
  // The steps of Process after building the feature model, in their order.
  void SelectMicrosegments(CMSegPool* pool);
  void TimeSegments(CMSegDuration* duration);
  void PlaceTones(CMSegToBi* tones, const uint8_t* units, uint32_t length);
  int WriteOutput(const uint8_t* units, uint32_t length);

  VoiceModelList models_;
  // Kept from call to call, with their capacity.
  FeatureModel features_;
  UnitWriter unit_;
  Stream out_;
};

}  // namespace snv
