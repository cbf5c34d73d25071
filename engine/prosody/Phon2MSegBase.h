#pragma once

#include "engine/framework/Base.h"

namespace snv {

// Turns phonemes into timed microsegment records.
class Phon2MSegBase : public Base {
 public:
  static constexpr ChunkId ChunkIdMSEG = MakeChunkId("MSEG");
  static constexpr ChunkId ChunkIdDURA = MakeChunkId("DURA");
  static constexpr ChunkId ChunkIdTOBI = MakeChunkId("TOBI");

  using Base::Base;
  ~Phon2MSegBase() override;

  const char* GetName() const override;
  int Process(const uint8_t* units, uint32_t length) override;
};

}  // namespace snv
