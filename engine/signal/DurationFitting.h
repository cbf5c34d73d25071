#pragma once

#include <cstdint>

#include "engine/signal/PeriodLayout.h"
#include "engine/signal/RenderSegment.h"

// Fits a segment's periods to a target length: which periods are played,
// how often, which part of the edge periods, at which pitch and volume.

namespace snv {

// `targetSamples` is the length to reach. 1 on success; 0 with lastStatus
// -5 (an anchor outside every period) or -7 (a period, or the average
// interior period, longer than 65535 samples).
int FitDuration(RenderSegment& segment, int64_t targetSamples, PeriodLayout& layout);

}  // namespace snv
