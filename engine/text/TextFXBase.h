#pragma once

#include "engine/framework/Base.h"

namespace snv {

// Rewrites text by the rules and the exception dictionary of its component.
class TextFXBase : public UpstreamTextBase {
 public:
  static constexpr ChunkId ChunkIdTXFX = MakeChunkId("TXFX");

  using UpstreamTextBase::UpstreamTextBase;
  ~TextFXBase() override;

  const char* GetName() const override;
  void DumpData(const uint8_t* data, uint32_t length) override;
  int Process(const uint8_t* units, uint32_t length) override;
  // Drops every component; not passed on.
  int UnloadAll() override;
  int AnalyseWord(const char* text, int length, uint32_t* scoreWord, int* analysedLength) override;
  int CountAnalyses(const char* text, int length) override;
};

}  // namespace snv
