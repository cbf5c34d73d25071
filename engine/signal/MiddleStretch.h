#pragma once

#include <cstdint>
#include <span>

#include "engine/signal/CrossfadeBuffer.h"

namespace snv {

// Stretches (or shrinks) the middle part of a pitch period, `source`, to
// `length` samples in `target` (reset to silence, raised-cosine fades):
// overlapping copies step in from both ends by half the source and
// cross-fade, and the gap where they meet is closed by a last cross-fade.
// 1 on success with `pairCopies` set to the number of copies placed in
// pairs; 0 with lastStatus as Mix left it.
int StretchMiddle(std::span<const int16_t> source, uint32_t length, bool eightBit, CrossfadeBuffer& target,
                  int& pairCopies);

}  // namespace snv
