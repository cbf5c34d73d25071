/*
 * Bridges a segment and the renderer: it copies the segment's fields into a RenderSegment, runs
 * the renderer on it and takes back the periods, the remainder and, for some segments, the
 * duration.
 */
#include <utility>

#include "engine/framework/Status.h"
#include "engine/signal/PcmSegment.h"
#include "engine/signal/SegmentRenderer.h"

// The render operation of a recorded segment: the segment's fields as the
// renderer reads them, and what the renderer leaves written back.

namespace snv {

int CpcmMSegSegment::Render(SegmentSink& sink, void* sinkContext) {
  RenderSegment render;
  render.samples = samples_;
  render.sampleBytes = samples_ != nullptr ? StoredByteCount() : 0;
  render.format = SampleFormat();
  render.rate = SampleRate();
  render.stereo = Stereo();
  render.kind = Kind();
  render.start = start_;
  render.end = end_;
  render.marks = marks_;
  render.gainOffset = hints_.gainOffset;
  render.splitA = hints_.splitA;
  render.splitB = hints_.splitB;
  render.fitAnchor = hints_.fitAnchor;
  render.stretchAnchor = hints_.stretchAnchor;
  render.flags = hints_.flags;
  render.pitchStart = PitchStart();
  render.pitchEnd = PitchEnd();
  render.volumeStart = VolumeStart();
  render.volumeEnd = VolumeEnd();
  render.targetDuration = TargetDuration();
  render.roughness = Roughness();
  // The periods are moved out and moved back after the call, whatever its result, so those built
  // by an earlier render are reused without copying.
  render.periods = std::move(periods_);

  int result = RenderPcmSegment(render, sink, sinkContext);
  // Kept aside so that the caller sees the renderer's status even if the setters below change
  // lastStatus.
  int status = lastStatus;
  periods_ = std::move(render.periods);
  // With NaturalLength set, the duration found in the render structure afterwards becomes the
  // segment's stored target.
  if ((hints_.flags & PcmSegmentHints::NaturalLength) != 0) SetStoredTargetDuration(render.targetDuration);
  SetDurationRemainder(render.remainder);
  lastStatus = status;
  return result;
}

}  // namespace snv
