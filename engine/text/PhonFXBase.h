#pragma once

#include "engine/framework/Base.h"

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
  // Drops every component; not passed on.
  int UnloadAll() override;
};

}  // namespace snv
