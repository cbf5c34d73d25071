#pragma once

#include <cstdint>
#include <vector>

#include "engine/framework/Catalogue.h"
#include "engine/prosody/FeatureViews.h"
#include "engine/prosody/ModelObject.h"
#include "engine/prosody/ToneMachine.h"
#include "engine/prosody/TonePlacement.h"

// The tone model: a tone program (JUMP, the entry point of each ToneCode;
// CODE, the instruction words) that the rule machine runs once per tone of
// an utterance, and the finishing pass that places the targets the program
// attached to syllables on their microsegment entries.

namespace snv {

class CMSegToBi : public CMSegObject {
 public:
  static const ClassRecord classRecord;
  static constexpr ChunkId ChunkIdJUMP = MakeChunkId("JUMP");
  static constexpr ChunkId ChunkIdCODE = MakeChunkId("CODE");

  CMSegToBi() = default;

  const ClassRecord* GetClassRecord() const override;
  void Destroy() override;
  // Copies the JUMP and CODE payloads; StatusBadData when either is missing.
  int Load(ChunkNode& chunk) override;
  // One run of the program for the tone code the view holds; always 1.
  virtual int Run(ToneView& view);
  // The placement pass after all tones of a call; always 1.
  virtual int Finish(ToneView& view);
  // Writes JUMP, then CODE.
  int Store(ChunkNode& chunk) override;

  const std::vector<uint8_t>& JumpBytes() const { return jump_; }
  const std::vector<uint8_t>& CodeBytes() const { return code_; }
  void SetProgram(std::vector<uint8_t> jump, std::vector<uint8_t> code);
  ToneProgram Program() const;

 protected:
  ~CMSegToBi() override;

 private:
  std::vector<uint8_t> jump_;
  std::vector<uint8_t> code_;
  TonePlacement placement_;
};

// Phon2MSeg's tone model: the same model under its own class record.
class CMSegEngineToBi : public CMSegToBi {
 public:
  static const ClassRecord classRecord;

  const ClassRecord* GetClassRecord() const override;
  void Destroy() override;

 protected:
  ~CMSegEngineToBi() override;
};

}  // namespace snv
