#pragma once

#include <cstddef>

#include "engine/signal/PcmPeriod.h"
#include "engine/signal/RenderContext.h"
#include "engine/signal/RenderSegment.h"

// Pitch-synchronous rendering of one segment: its pitch marks cut it into
// periods; the target duration is met by dropping, trimming and repeating
// whole periods; every repetition of a voiced interior period is rebuilt to
// the target pitch; gains ramp in decibels; the result goes to a sink block
// by block, one block per period.

namespace snv {

// Where a render goes. The caller supplies it together with the render
// context of its engine, which every render into the sink uses.
class SegmentSink {
 public:
  explicit SegmentSink(RenderContext& context) : context_(context) {}
  virtual ~SegmentSink() = default;

  RenderContext& Context() { return context_; }

  // Before every period, dropped ones included.
  virtual void PeriodHook(bool first, size_t index, const PcmPeriod& period);
  // Hands over the PCM of one period, with the context given to the render.
  // The sink takes the block: it may move its bytes out, and whatever it
  // leaves is emptied and reused for the next block. Nonzero stops
  // rendering.
  virtual int Append(bool firstBlock, PcmBlock& block, void* sinkContext) = 0;

 private:
  RenderContext& context_;
};

// Renders the segment into the sink: 1 on success, 0 with lastStatus -2 (no
// memory), -4 (no sample rate, or a format other than 16-bit or 8-bit), -5
// (an anchor outside every period) or -7 (a period longer than 65535
// samples). What reached the sink before a failure stays there.
int RenderPcmSegment(RenderSegment& segment, SegmentSink& sink, void* sinkContext);

}  // namespace snv
