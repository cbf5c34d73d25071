#pragma once

#include <cstdint>
#include <vector>

#include "engine/signal/CrossfadeBuffer.h"
#include "engine/signal/JitterTable.h"
#include "engine/signal/PeriodLayout.h"

// What one engine keeps for rendering segments: the jitter cursor and the
// scratch buffers of a render, reused from segment to segment so that the
// sample loops allocate nothing once the buffers have grown. An engine owns
// one; two engines never share it.

namespace snv {

// A block of PCM handed to a sink, grown in steps of 4096 bytes.
using PcmBlock = std::vector<uint8_t>;

struct RenderContext {
  static constexpr size_t BlockStep = 4096;

  JitterCursor jitter;
  PeriodLayout layout;
  std::vector<int16_t> periodSamples;  // the used part of the period in render
  CrossfadeBuffer repetition;          // one pitch-modified repetition
  CrossfadeBuffer middle;              // the stretched middle of a repetition
  PcmBlock block;
};

// Room for `bytes` in the block, its capacity a multiple of 4096 bytes.
inline void ReserveBlock(PcmBlock& block, size_t bytes) {
  if (block.capacity() >= bytes) return;
  block.reserve((bytes + RenderContext::BlockStep - 1) / RenderContext::BlockStep * RenderContext::BlockStep);
}

}  // namespace snv
