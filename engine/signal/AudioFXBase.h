#pragma once

#include "engine/framework/Base.h"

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
  // Drops every component; not passed on.
  int UnloadAll() override;
};

}  // namespace snv
