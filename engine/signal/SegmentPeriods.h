#pragma once

#include <cstdint>

#include "engine/signal/PcmPeriod.h"
#include "engine/signal/RenderSegment.h"

// The periods of a segment: building them from the pitch marks, finding the
// one that holds a sample position, keeping their output lengths current.

namespace snv {

// N marks make N + 1 periods over the playable range. Marks out of order or
// beyond the range are pulled into it, so that no period runs backwards or
// past the samples (such periods come out empty).
void BuildPeriods(RenderSegment& segment);
// Whether the periods still fit the marks and the playable range (a render
// rebuilds them when they do not).
bool PeriodsFit(const RenderSegment& segment);

// The period with start <= position < end, or -1.
int FindPeriodContaining(const RenderSegment& segment, int64_t position);
// An anchor from the segment's hints moved back by the mode's offset: 0 when
// a positive offset meets an anchor of 0, and never outside the segment.
int64_t OffsetAnchor(const RenderSegment& segment, uint16_t anchor, int offset);

void RecomputeOutputLength(const RenderSegment& segment, PcmPeriod& period);
void SetRepetitions(const RenderSegment& segment, PcmPeriod& period, int repetitions);

}  // namespace snv
