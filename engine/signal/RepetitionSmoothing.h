#pragma once

#include <cstdint>

#include "engine/signal/RenderSegment.h"

namespace snv {

// Spreads the repetition counts of the interior periods evenly on both sides
// of the period holding `anchor` (moved by `mode`), instead of leaving the
// extra or missing repetitions bunched together. 1 on success; 0 with
// lastStatus -5 when no period holds the anchor.
int SmoothRepetitions(RenderSegment& segment, uint16_t anchor, int mode);

}  // namespace snv
