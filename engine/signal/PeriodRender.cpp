/*
 * Turns one period of a segment into output samples, repeated as often as the period asks.
 * RenderPeriod picks the sample format, and Run fixes the output length and chooses between two
 * paths. The plain path replays the used samples with a gain; the modified path cuts them into
 * head, middle and tail and rebuilds each repetition at its own pitch. Working buffers live in the
 * shared RenderContext and are overwritten by the next period, while the result is left in the
 * block.
 */
#include "engine/signal/PeriodRender.h"

#include <algorithm>

#include "engine/framework/Status.h"
#include "engine/signal/MiddleStretch.h"
#include "engine/signal/PcmSamples.h"
#include "engine/signal/SegmentPeriods.h"

namespace snv {

namespace {

constexpr int MinJitteredPitch = 100;    // 10 Hz
constexpr int MaxJitteredPitch = 16000;  // 1600 Hz
constexpr int MaxRoughness = 1000;

template <class Format>
class PeriodRenderer {
 public:
  PeriodRenderer(const RenderSegment& segment, PcmPeriod& period, RenderContext& context, PcmBlock& block)
      : segment_(segment), period_(period), context_(context), block_(block), samples_(segment.Playable()) {}

  int Run() {
    block_.clear();
    // One entry more than there are repetitions: entry r is where repetition r starts, and the
    // last is the total. They stay zero when nothing is output.
    period_.repetitionOffsets.assign(size_t{period_.repetitions} + 1, 0);
    RecomputeOutputLength(segment_, period_);
    if (period_.outputLength == 0) return 1;
    // Pitch is changed only for an inner period with a pitch at both ends, and only if the segment
    // does not keep its pitch.
    bool modified = !segment_.KeepsPitch() && !period_.isEdge && period_.pitchStart != 0 && period_.pitchEnd != 0;
    return modified ? RenderModified() : RenderPlain();
  }

 private:
  // Forwards on even repetitions, backwards on odd ones, until the output
  // length is reached.
  int RenderPlain() {
    const uint32_t total = period_.outputLength;
    ReserveBlock(block_, size_t{total} * Format::BytesPerSample);
    block_.resize(size_t{total} * Format::BytesPerSample);
    uint8_t* out = block_.data();
    uint32_t produced = 0;
    for (int r = 0; r < period_.repetitions; ++r) {
      period_.repetitionOffsets[r] = produced;
      // The last repetition is cut to what remains. With 100 used samples and a total of 250,
      // three repetitions give 100, 100 and 50, at offsets 0, 100 and 200.
      uint32_t count = std::min<uint32_t>(period_.trimmedLength, total - produced);
      int32_t gain = RepetitionGain(period_, segment_.gainOffset, r);
      if (r % 2 == 0) {
        for (uint32_t i = 0; i < count; ++i) {
          Format::Write(out, produced + i, Format::Scale(Format::Read(samples_, period_.trimStart + i), gain));
        }
      } else {
        for (uint32_t i = 0; i < count; ++i) {
          // Walking back from the last used sample makes the join start on the sample the forward
          // pass ended with, so the waveform does not jump there.
          Format::Write(out, produced + i, Format::Scale(Format::Read(samples_, period_.trimEnd - 1u - i), gain));
        }
      }
      produced += count;
    }
    period_.repetitionOffsets[period_.repetitions] = produced;
    // Drops the unused end when the repetitions run out early: two of 100 samples against a total
    // of 250 leave 200.
    block_.resize(size_t{produced} * Format::BytesPerSample);
    return 1;
  }

  // Every repetition rebuilt from head, middle and tail to its own period.
  int RenderModified() {
    LoadPeriodSamples();
    FindParts();
    // Seeding from the period's position makes the jitter repeatable: rendering the same period
    // again draws the same sequence.
    context_.jitter.Seed(static_cast<uint16_t>(segment_.start + period_.start));
    int roughness = std::min<int>(period_.roughness, MaxRoughness);
    // The jitter moves each repetition a little off the output length.
    ReserveBlock(block_, size_t{period_.outputLength} * Format::BytesPerSample);
    uint32_t produced = 0;
    for (int r = 0; r < period_.repetitions; ++r) {
      period_.repetitionOffsets[r] = produced;
      int jitter = context_.jitter.Next() * roughness / 16383;
      // The clamp also keeps the divisor below from being zero or negative.
      int pitch = std::clamp(RepetitionPitch(period_, r) + jitter, MinJitteredPitch, MaxJitteredPitch);
      // Pitch is in tenths of a hertz, hence the factor 10: a rate of 22050 and a pitch of 1000
      // give 220 samples.
      uint32_t length = uint32_t{segment_.rate} * 10 / static_cast<uint32_t>(pitch);
      if (!BuildRepetition(length)) return 0;
      Append(context_.repetition.Samples(), RepetitionGain(period_, segment_.gainOffset, r), produced);
      produced += static_cast<uint32_t>(context_.repetition.Length());
    }
    period_.repetitionOffsets[period_.repetitions] = produced;
    return 1;
  }

  void LoadPeriodSamples() {
    std::vector<int16_t>& samples = context_.periodSamples;
    samples.resize(period_.trimmedLength);
    for (uint32_t i = 0; i < period_.trimmedLength; ++i) {
      // 8-bit values are stored as they are, 0 to 255 around 128, which is why the later steps are
      // told through EightBit().
      samples[i] = static_cast<int16_t>(Format::Read(samples_, period_.trimStart + i));
    }
  }

  // Head, middle and tail of the used part, from the split points.
  void FindParts() {
    uint32_t headEnd = period_.headEnd;
    uint32_t tailStart = period_.tailStart;
    if (period_.splitKind == PcmPeriod::SplitsCoincide) {
      headEnd = period_.start + uint32_t{period_.length} * 50 / 100;
      tailStart = period_.start + uint32_t{period_.length} * 80 / 100;
    }
    // Split points are positions in the playable samples, so they are first limited to the used
    // part. With a used part of 10 to 90, headEnd 50 and tailStart 80, the head has 40 samples,
    // the tail 10 and the middle 30.
    headEnd = std::max<uint32_t>(headEnd, period_.trimStart);
    tailStart = std::max<uint32_t>(tailStart, period_.trimStart);
    head_ = std::min<uint32_t>(period_.trimEnd, headEnd) - period_.trimStart;
    tail_ = period_.trimEnd - std::min<uint32_t>(period_.trimEnd, tailStart);
    middle_ = period_.trimmedLength - head_ - tail_;
  }

  // One repetition of `length` samples in the context's repetition buffer.
  int BuildRepetition(uint32_t length) {
    CrossfadeBuffer& buffer = context_.repetition;
    buffer.Reset(length, segment_.EightBit());
    std::span<const int16_t> samples = context_.periodSamples;
    std::span<const int16_t> tail = samples.last(tail_);
    // With a head of 40 and a tail of 10, a length of 60 leaves a gap of 10 for the middle,
    // whereas 45 drops the middle and overlaps the two parts by 5.
    if (length > head_ + tail_) return Lengthen(buffer, samples, tail, length);
    return Shorten(buffer, samples, tail, length);
  }

  // Head, the middle stretched to fill the gap, tail.
  int Lengthen(CrossfadeBuffer& buffer, std::span<const int16_t> samples, std::span<const int16_t> tail,
               uint32_t length) {
    if (!buffer.Copy(0, samples.first(head_))) return 0;
    if (middle_ > 0) {
      uint32_t gap = length - tail_ - head_;
      int pairCopies = 0;
      if (!StretchMiddle(samples.subspan(head_, middle_), gap, segment_.EightBit(), context_.middle, pairCopies)) {
        return 0;
      }
      // Only the first gap samples are used, so the stretched middle must hold at least that many.
      std::span<const int16_t> stretched = context_.middle.Samples().first(gap);
      if (pairCopies > 1) {
        // The stretched middle dips towards silence at its centre.
        uint32_t half = gap / 2;
        // The first half fades out and the second fades in.
        if (!buffer.Mix(head_, stretched.first(half), head_, head_, head_, head_ + half)) return 0;
        if (!buffer.Mix(head_ + half, stretched.subspan(half), head_ + half, head_ + gap, 0, 0)) return 0;
      } else if (!buffer.Copy(head_, stretched)) {
        return 0;
      }
    }
    return buffer.Copy(length - tail_, tail);
  }

  // Head and tail cross-fade over their overlap.
  int Shorten(CrossfadeBuffer& buffer, std::span<const int16_t> samples, std::span<const int16_t> tail,
              uint32_t length) {
    // Where the tail must start to finish at the end of the repetition. For length 45, head 40 and
    // tail 10 this is 35, so the fade runs from 35 to 40.
    int64_t x = int64_t{length} - tail_;
    auto from = static_cast<uint32_t>(std::max<int64_t>(x, 0));
    uint32_t to = std::min(length, head_);
    if (!buffer.Mix(0, samples.first(to), 0, 0, from, to)) return 0;
    // A repetition shorter than the tail keeps only the tail's end: length 8 with a tail of 10
    // skips the first 2 samples.
    std::span<const int16_t> kept = x < 0 ? tail.subspan(tail_ - length) : tail;
    return buffer.Mix(from, kept, from, to, 0, 0);
  }

  void Append(std::span<const int16_t> repetition, int32_t gain, uint32_t produced) {
    size_t offset = size_t{produced} * Format::BytesPerSample;
    ReserveBlock(block_, offset + repetition.size() * Format::BytesPerSample);
    block_.resize(offset + repetition.size() * Format::BytesPerSample);
    uint8_t* out = block_.data() + offset;
    for (size_t i = 0; i < repetition.size(); ++i) Format::Write(out, i, Format::Scale(repetition[i], gain));
  }

  const RenderSegment& segment_;
  PcmPeriod& period_;
  RenderContext& context_;
  PcmBlock& block_;
  const uint8_t* samples_;
  // Part sizes in samples, set by FindParts for the current period; BuildRepetition depends on
  // them and on the loaded period samples.
  uint32_t head_ = 0;
  uint32_t middle_ = 0;
  uint32_t tail_ = 0;
};

}  // namespace

int RenderPeriod(const RenderSegment& segment, PcmPeriod& period, RenderContext& context, PcmBlock& block) {
  if (segment.format == RenderSegment::Unsigned8) {
    return PeriodRenderer<Unsigned8Samples>(segment, period, context, block).Run();
  }
  if (segment.format == RenderSegment::Linear16) {
    return PeriodRenderer<Linear16Samples>(segment, period, context, block).Run();
  }
  // Other formats are refused, so compressed samples have to be converted before they get here.
  lastStatus = StatusBadArgument;
  return 0;
}

}  // namespace snv
