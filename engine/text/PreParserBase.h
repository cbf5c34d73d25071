#pragma once

#include "engine/framework/Base.h"

namespace snv {

// Splits text into sentences of word units and turns inline tags into records.
class PreParserBase : public UpstreamTextBase {
 public:
  static constexpr ChunkId ChunkIdPREP = MakeChunkId("PREP");

  using UpstreamTextBase::UpstreamTextBase;
  ~PreParserBase() override;

  const char* GetName() const override;
  void DumpData(const uint8_t* data, uint32_t length) override;
  int Process(const uint8_t* units, uint32_t length) override;
};

}  // namespace snv
