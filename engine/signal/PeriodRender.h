#pragma once

#include "engine/signal/PcmPeriod.h"
#include "engine/signal/RenderContext.h"
#include "engine/signal/RenderSegment.h"

namespace snv {

// Renders one period at its repetitions into `block` (mono, emptied first):
// plainly, forwards and backwards in turn, or, for a voiced interior period
// with a target pitch, every repetition rebuilt to its own pitch period. An
// empty block when the period produces nothing. 1 on success; 0 with
// lastStatus -4 for a format other than 16-bit or 8-bit, or as a mix left it.
int RenderPeriod(const RenderSegment& segment, PcmPeriod& period, RenderContext& context, PcmBlock& block);

}  // namespace snv
