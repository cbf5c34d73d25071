#pragma once

#include "engine/framework/Base.h"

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
};

}  // namespace snv
