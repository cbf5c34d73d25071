#include "engine/signal/SegmentRenderer.h"

#include <algorithm>

#include "engine/framework/Status.h"
#include "engine/signal/DurationFitting.h"
#include "engine/signal/PeriodRender.h"
#include "engine/signal/SegmentPeriods.h"

namespace snv {

void SegmentSink::PeriodHook(bool, size_t, const PcmPeriod&) {}

namespace {

// Every sample twice, in place: the block holds `bytesPerSample` mono
// samples and ends up with twice as many bytes.
void DuplicateChannels(PcmBlock& block, int bytesPerSample) {
  size_t samples = block.size() / static_cast<size_t>(bytesPerSample);
  ReserveBlock(block, 2 * block.size());
  block.resize(2 * block.size());
  uint8_t* bytes = block.data();
  for (size_t i = samples; i-- > 0;) {
    for (int b = 0; b < bytesPerSample; ++b) {
      uint8_t byte = bytes[i * bytesPerSample + b];
      bytes[2 * i * bytesPerSample + b] = byte;
      bytes[(2 * i + 1) * bytesPerSample + b] = byte;
    }
  }
}

class SegmentRender {
 public:
  SegmentRender(RenderSegment& segment, SegmentSink& sink, void* sinkContext)
      : segment_(segment), sink_(sink), sinkContext_(sinkContext), context_(sink.Context()) {}

  int Run() {
    if (segment_.rate == 0 ||
        (segment_.format != RenderSegment::Linear16 && segment_.format != RenderSegment::Unsigned8)) {
      lastStatus = StatusBadArgument;
      return 0;
    }
    int64_t target = TargetSamples();
    PreparePeriods();
    int ok = FitDuration(segment_, target, context_.layout) && RenderPeriods();
    SetRemainder();
    // The periods stay with the segment, which may move once rendered.
    for (PcmPeriod& period : segment_.periods) period.segment = nullptr;
    if (ok) lastStatus = StatusOk;
    return ok;
  }

 private:
  bool AtNaturalLength() const { return (segment_.flags & RenderSegment::NaturalLength) != 0; }

  // The target in samples. At natural length that is the playable range
  // itself: going through 0.1 ms and back would lose a few samples and cut
  // into the segment's edge.
  int64_t TargetSamples() {
    uint32_t length = segment_.PlayableLength();
    if (AtNaturalLength()) {
      segment_.targetDuration =
          static_cast<uint16_t>(std::min<uint64_t>(uint64_t{length} * 10000 / segment_.rate, 0xFFFF));
      return length;
    }
    return int64_t{segment_.targetDuration} * segment_.rate / 10000;
  }

  void PreparePeriods() {
    if (segment_.periods.empty() || !PeriodsFit(segment_)) BuildPeriods(segment_);
    for (PcmPeriod& period : segment_.periods) period.segment = &segment_;
  }

  int RenderPeriods() {
    PcmBlock& block = context_.block;
    bool firstBlock = true;
    for (size_t i = 0; i < segment_.periods.size(); ++i) {
      PcmPeriod& period = segment_.periods[i];
      sink_.PeriodHook(i == 0, i, period);
      if (!RenderPeriod(segment_, period, context_, block)) return 0;
      if (block.empty()) continue;
      produced_ += block.size() / static_cast<size_t>(segment_.BytesPerSample());
      if (segment_.stereo != 0) DuplicateChannels(block, segment_.BytesPerSample());
      int stop = sink_.Append(firstBlock, block, sinkContext_);
      firstBlock = false;
      block.clear();
      if (stop != 0) break;
    }
    return 1;
  }

  void SetRemainder() {
    if (AtNaturalLength()) {
      segment_.remainder = 0;
      return;
    }
    int64_t remainder = int64_t{segment_.targetDuration} - produced_ * 10000 / segment_.rate;
    segment_.remainder = static_cast<int32_t>(std::clamp<int64_t>(remainder, INT32_MIN, INT32_MAX));
  }

  RenderSegment& segment_;
  SegmentSink& sink_;
  void* sinkContext_;
  RenderContext& context_;
  int64_t produced_ = 0;  // mono samples handed to the sink
};

}  // namespace

int RenderPcmSegment(RenderSegment& segment, SegmentSink& sink, void* sinkContext) {
  SegmentRender render(segment, sink, sinkContext);
  return render.Run();
}

}  // namespace snv
