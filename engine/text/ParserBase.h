#pragma once

#include "engine/framework/Base.h"

namespace snv {

// Analyses words with the parser data and transcribes them into phoneme items.
class ParserBase : public Base {
 public:
  static constexpr ChunkId ChunkIdPARS = MakeChunkId("PARS");

  using Base::Base;
  ~ParserBase() override;

  const char* GetName() const override;
  void DumpData(const uint8_t* data, uint32_t length) override;
  int Process(const uint8_t* units, uint32_t length) override;
};

}  // namespace snv
