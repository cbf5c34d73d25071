// The segment renderer on arbitrary segments: samples, range, marks, split
// points, anchors and flags as a damaged font could hold them, rendered at
// arbitrary parameters within what the engine hands over (rates up to
// 48000 Hz, pitches up to 1600 Hz, any duration, volume and roughness).
// Besides reading and writing nothing outside its buffers, a render must
// hand over whole sample frames and give the same result twice.
//
// Input: 19 little-endian u16 fields (format, rate, stereo, kind, start, end,
// gain offset, split points a and b, fit and stretch anchors, flags, pitch
// range, volume range, target duration, roughness, mark count), the marks,
// then the sample bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/framework/ByteOrder.h"
#include "engine/signal/SegmentRenderer.h"

namespace {

class CheckingSink : public snv::SegmentSink {
 public:
  CheckingSink(snv::RenderContext& context, size_t frameBytes) : SegmentSink(context), frameBytes_(frameBytes) {}
  void PeriodHook(bool, size_t, const snv::PcmPeriod& period) override {
    if (period.segment == nullptr || period.trimStart > period.trimEnd || period.trimEnd > period.end) std::abort();
  }
  int Append(bool, snv::PcmBlock& block, void*) override {
    if (block.empty() || block.size() % frameBytes_ != 0) std::abort();
    output.insert(output.end(), block.begin(), block.end());
    return 0;
  }
  std::vector<uint8_t> output;

 private:
  size_t frameBytes_;
};

snv::RenderSegment ReadSegment(snv::PayloadReader& in, std::vector<uint16_t>& marks) {
  snv::RenderSegment s;
  s.format = in.U16() % 3;
  s.rate = in.U16() % 48001;
  s.stereo = in.U16() & 1;
  s.kind = in.U16() % 4;
  s.start = in.U16();
  s.end = in.U16();
  s.gainOffset = in.S16();
  s.splitA = in.S16();
  s.splitB = in.S16();
  s.fitAnchor = in.U16();
  s.stretchAnchor = in.U16();
  s.flags = in.U16();
  s.pitchStart = in.U16() % 16001;
  s.pitchEnd = in.U16() % 16001;
  s.volumeStart = in.S16();
  s.volumeEnd = in.S16();
  s.targetDuration = in.U16();
  s.roughness = in.U16();
  size_t markCount = in.U16() % 65;
  for (size_t i = 0; i < markCount; ++i) marks.push_back(in.U16());
  s.marks = marks;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  snv::PayloadReader in(data, size);
  std::vector<uint16_t> marks;
  snv::RenderSegment segment = ReadSegment(in, marks);
  // The samples in a buffer of their own, so that a read past them is seen.
  std::vector<uint8_t> samples(in.Here(), in.Here() + in.Remaining());
  segment.samples = samples.data();
  segment.sampleBytes = static_cast<uint32_t>(samples.size());

  size_t frameBytes = static_cast<size_t>(segment.BytesPerSample()) * (segment.stereo != 0 ? 2 : 1);
  snv::RenderContext context;
  CheckingSink first(context, frameBytes);
  int ok = snv::RenderPcmSegment(segment, first, nullptr);
  CheckingSink second(context, frameBytes);
  if (snv::RenderPcmSegment(segment, second, nullptr) != ok) std::abort();
  if (first.output != second.output) std::abort();
  return 0;
}
