/*
 * Chooses how often each pitch period is played, where the edge periods are cut, and the pitch and
 * volume of each, so that a segment approaches a target length. FitDuration builds a DurationFit
 * for one call, and Run takes its steps in a fixed order, since each works on what the previous
 * ones left in the periods and the layout. Lengths from playing every period once give the layout,
 * a window on it selects the periods to keep, and repetitions make up what is still lacking. A
 * failing step ends the run with lastStatus set, but the periods may already have been changed.
 */
#include "engine/signal/DurationFitting.h"

#include <algorithm>

#include "engine/framework/Status.h"
#include "engine/signal/PcmSamples.h"
#include "engine/signal/RepetitionSmoothing.h"
#include "engine/signal/SegmentPeriods.h"

namespace snv {

namespace {

constexpr uint32_t MaxPeriodLength = 0xFFFF;

class DurationFit {
 public:
  // Each mode is four bits of the flags less one, so the stored values 0, 1 and 2 mean -1, 0 and
  // 1. Flags of 0x21 give fitMode_ 0 and stretchMode_ 1.
  DurationFit(RenderSegment& segment, int64_t targetSamples, PeriodLayout& layout)
      : segment_(segment),
        periods_(segment.periods),
        count_(static_cast<int>(segment.periods.size())),
        target_(targetSamples),
        layout_(layout),
        fitMode_((segment.flags & 0xF) - 1),
        stretchMode_(((segment.flags >> 4) & 0xF) - 1) {}

  int Run() {
    if (!PlayEveryPeriodOnce()) return 0;
    LayOut();
    if (!PlaceWindow()) return 0;
    KeepWhatTheWindowHolds();
    if (!LengthenOrSmooth()) return 0;
    // Last, because the ramp is spread over the final output lengths.
    RampVolume();
    return 1;
  }

 private:
  bool IsInterior(int i) const { return i > 0 && i < count_ - 1; }
  int InteriorCount() const { return count_ > 2 ? count_ - 2 : 0; }

  // Step 1: every period once; the interior periods share the pitch range.
  bool PlayEveryPeriodOnce() {
    int p0 = segment_.pitchStart;
    int p1 = segment_.pitchEnd;
    int64_t interiorTotal = 0;
    for (int i = 0; i < count_; ++i) {
      PcmPeriod& period = periods_[i];
      ResetPeriod(period);
      if (IsInterior(i)) {
        int b = i - 1;
        // A period ends at the pitch where the next one starts, since both come from the same
        // formula. A range of 100 to 130 over three interior periods gives 100-110, 110-120 and
        // 120-130.
        period.pitchStart = static_cast<uint16_t>(p0 + (p1 - p0) * b / InteriorCount());
        period.pitchEnd = static_cast<uint16_t>(p0 + (p1 - p0) * (b + 1) / InteriorCount());
      }
      SetRepetitions(segment_, period, 1);
      if (period.outputLength > MaxPeriodLength) return OutOfRange();
      if (IsInterior(i)) interiorTotal += period.outputLength;
    }
    // A segment of one or two periods has no interior, and the average stays 0.
    average_ = InteriorCount() > 0 ? interiorTotal / InteriorCount() : 0;
    if (average_ > MaxPeriodLength) return OutOfRange();
    return true;
  }

  // Step 2: edge periods at their own length, interior ones at the average.
  void LayOut() {
    layout_.Reset(periods_.size());
    int64_t position = 0;
    for (int i = 0; i < count_; ++i) {
      int64_t length = periods_[i].isEdge ? periods_[i].outputLength : average_;
      layout_.Set(i, position, length);
      position += length;
    }
  }

  // Steps 3 and 4: the anchor on the layout and the window around it.
  bool PlaceWindow() {
    int64_t anchor = OffsetAnchor(segment_, segment_.fitAnchor, fitMode_);
    int p = FindPeriodContaining(segment_, anchor);
    if (p < 0) {
      lastStatus = StatusInternal;
      return false;
    }
    const PcmPeriod& period = periods_[p];
    // The anchor is a position in the segment's samples; h_ is the matching place on the layout,
    // where the window is measured.
    h_ = layout_.Position(p, anchor - period.start, period.length);
    int64_t after = layout_.Total() - h_;
    int64_t t = target_;
    // A negative mode fills the side before the anchor first, a positive one the side after it.
    // With 300 samples before, 500 after and a target of 600, the first keeps 300 + 300 and the
    // second 100 + 500. A target longer than the layout takes everything, and the shortfall is
    // left to step 6.
    if (fitMode_ < 0) {
      before_ = std::min(h_, t);
      after_ = std::min(after, t - before_);
    } else if (fitMode_ > 0) {
      after_ = std::min(after, t);
      before_ = std::min(h_, t - after_);
    } else {
      // Each side gets up to half, and what one side cannot fill goes to the other. With 100
      // before, 900 after and a target of 600, the halves give 100 and 300, and the missing 200
      // are taken after the anchor. The odd sample of an odd target is offered to the side before
      // first.
      int64_t half = t / 2;
      int64_t b1 = std::min(h_, half);
      int64_t a1 = std::min(after, half);
      int64_t extraBefore = std::min(h_ - b1, t - b1 - a1);
      int64_t extraAfter = std::min(after - a1, t - b1 - a1 - extraBefore);
      before_ = b1 + extraBefore;
      after_ = a1 + extraAfter;
    }
    return true;
  }

  // Step 5: the periods the window meets are played once; edge periods are
  // cut to the window at upward zero crossings.
  void KeepWhatTheWindowHolds() {
    int64_t from = h_ - before_;
    // The two parts of the window are tested separately: the part before the split can cut an edge
    // period's start, the part after it the end. An edge period that meets both is cut at both
    // ends.
    int64_t split = h_ + fitMode_;
    int64_t to = h_ + after_;
    for (int i = 0; i < count_; ++i) {
      PcmPeriod& period = periods_[i];
      ResetPeriod(period);
      int64_t trimStart = period.trimStart;
      int64_t trimEnd = period.trimEnd;
      bool trimmed = false;
      if (layout_.Overlaps(i, from, split)) {
        period.repetitions = 1;
        int64_t offset = from - layout_.Start(i);
        // A negative offset means that the period begins inside the window, so its start is kept.
        if (period.isEdge && offset >= 0) {
          trimStart = period.start + offset;
          trimmed = true;
        }
      }
      if (layout_.Overlaps(i, split, to)) {
        period.repetitions = 1;
        if (period.isEdge) {
          trimEnd = period.start + (to - layout_.Start(i));
          trimmed = true;
        }
      }
      if (trimmed) SnapToCrossings(period, trimStart, trimEnd);
      // The trims and repetitions have just changed, so the output length from step 1 no longer
      // holds.
      RecomputeOutputLength(segment_, period);
    }
  }

  void SnapToCrossings(PcmPeriod& period, int64_t trimStart, int64_t trimEnd) {
    if (segment_.EightBit()) {
      SnapToCrossings<Unsigned8Samples>(period, trimStart, trimEnd);
    } else {
      SnapToCrossings<Linear16Samples>(period, trimStart, trimEnd);
    }
  }

  // The start is moved back and the end forward, so looking for a crossing adds samples to the
  // piece instead of removing them. Neither search leaves the period; without a crossing the start
  // stops at the period's first sample and the end at its last.
  template <class Format>
  void SnapToCrossings(PcmPeriod& period, int64_t trimStart, int64_t trimEnd) {
    const uint8_t* samples = segment_.Playable();
    int64_t length = segment_.PlayableLength();
    // A crossing is judged from a sample and the one before it, so position 0 can never be one,
    // and the bounds keep both reads inside the playable samples.
    auto crossing = [&](int64_t i) {
      return i > 0 && i < length &&
             Format::UpwardCrossing(Format::Read(samples, static_cast<size_t>(i - 1)),
                                    Format::Read(samples, static_cast<size_t>(i)));
    };
    if (trimStart < trimEnd - 1) {
      while (trimStart > period.start && !crossing(trimStart)) --trimStart;
    }
    while (trimEnd < period.end - 1 && !crossing(trimEnd)) ++trimEnd;
    // The requested cuts may lie outside the period. The start is clamped first and then limits
    // the end, so the trimmed length cannot be negative.
    trimStart = std::clamp<int64_t>(trimStart, period.start, period.end);
    trimEnd = std::clamp<int64_t>(trimEnd, trimStart, period.end);
    period.trimStart = static_cast<uint16_t>(trimStart);
    period.trimEnd = static_cast<uint16_t>(trimEnd);
    period.trimmedLength = static_cast<uint16_t>(trimEnd - trimStart);
  }

  // Step 6.
  bool LengthenOrSmooth() {
    // Repetitions are added only while no more than two periods were dropped and the output is
    // still short. With five periods, at least three must be retained.
    if (count_ > 2 && RetainedCount() >= count_ - 2 && Produced() < target_) {
      if (!Lengthen()) return false;
      if ((segment_.flags & RenderSegment::SmoothAfterLengthening) != 0) {
        return SmoothRepetitions(segment_, segment_.stretchAnchor, stretchMode_) != 0;
      }
      return true;
    }
    if ((segment_.flags & RenderSegment::SmoothAfterShortening) != 0 && count_ > 2) {
      return SmoothRepetitions(segment_, segment_.fitAnchor, fitMode_) != 0;
    }
    if (count_ == 1) RepeatTheOnlyPeriod();
    return true;
  }

  // Extra repetitions from the stretch anchor outwards, one period at a time,
  // until the target is reached.
  bool Lengthen() {
    int64_t anchor = OffsetAnchor(segment_, segment_.stretchAnchor, stretchMode_);
    int k0 = FindPeriodContaining(segment_, anchor);
    if (k0 < 0) {
      lastStatus = StatusInternal;
      return false;
    }
    // Edge periods are not repeated, so an anchor in one moves to the neighbouring interior
    // period. This relies on the caller having checked that there are more than two periods.
    if (k0 == 0) k0 = 1;
    if (k0 == count_ - 1) k0 = count_ - 2;

    const int s = stretchMode_;
    int k = k0;
    int d = s;
    int64_t produced = Produced();
    // A walk that only meets periods producing nothing would never end: a
    // round of the walk visits every period it can reach, so as many steps
    // without gain as a few rounds take end it.
    const int patience = 4 * count_ + 16;
    int idle = 0;
    while (produced < target_ && idle < patience) {
      PcmPeriod& period = periods_[k];
      uint32_t before = period.outputLength;
      // Whole repetitions are added, so the final length may pass the target by part of a period.
      SetRepetitions(segment_, period, period.repetitions + 1);
      produced += int64_t{period.outputLength} - before;
      idle = period.outputLength > before ? 0 : idle + 1;
      if (produced >= target_) break;

      // In mode 0 the step grows and changes sign each time, which visits k0, k0 - 1, k0 + 1, k0 -
      // 2 and so on. Once one side is used up, the walk goes on singly along the other: with seven
      // periods and k0 = 2 the order is 2, 1, 3, 4, 5, 4, 3, 2, 1, and then again from 2.
      if (s == 0) d = d == 0 ? -1 : (d > 0 ? -1 - d : 1 - d);
      int previous = k;
      k += d;
      // In the other modes the walk runs to one end and then covers the far side of k0. With seven
      // periods, k0 = 3 and mode -1 it goes 3, 2, 1, 4, 5 and starts over at 3.
      if (k < 1) {
        k = s == 0 ? previous + 1 : (s < 0 ? k0 + 1 : k0);
        d = -d;
      }
      if (k > count_ - 2) {
        k = s == 0 ? previous - 1 : (s < 0 ? k0 : k0 - 1);
        d = -d;
      }
      // Reached when the side to turn to has no interior period either, such as mode 1 with k0 =
      // 1; the walk then restarts at the anchor.
      if (k < 1 || k > count_ - 1) {
        k = k0;
        d = s;
      }
    }
    return true;
  }

  // A segment without marks has no interior periods to repeat: its one
  // period is played forwards, backwards, forwards ... up to the target.
  void RepeatTheOnlyPeriod() {
    PcmPeriod& period = periods_[0];
    // An empty period could not reach any target, and its length is the divisor below.
    if (period.repetitions == 0 || period.trimmedLength == 0) return;
    if (period.outputLength >= target_) return;
    // Rounded up, with the limit cutting off the excess: a target of 1000 from 300 samples takes 4
    // repetitions, limited to 1000 samples.
    int64_t repetitions = (target_ + period.trimmedLength - 1) / period.trimmedLength;
    period.outputLimit = static_cast<uint32_t>(std::min<int64_t>(target_, UINT32_MAX));
    SetRepetitions(segment_, period, static_cast<int>(std::min<int64_t>(repetitions, 0xFFFF)));
  }

  // Step 7: the volume range spread over the retained periods by output time.
  void RampVolume() {
    int64_t total = Produced();
    int v0 = segment_.volumeStart;
    int v1 = segment_.volumeEnd;
    int64_t position = 0;
    for (PcmPeriod& period : periods_) {
      if (period.repetitions == 0) continue;
      int64_t next = position + period.outputLength;
      // With no output there is nothing to spread the range over, and dividing by the total must
      // be avoided.
      if (total == 0) {
        period.volumeStart = period.volumeEnd = static_cast<int16_t>(v0);
      } else {
        // For volumes 100 to 200 and outputs of 100 and 300 samples, the first period runs from
        // 100 to 125 and the second from 125 to 200.
        period.volumeStart = static_cast<int16_t>(v0 + position * (v1 - v0) / total);
        period.volumeEnd = static_cast<int16_t>(v0 + (v1 - v0) * next / total);
      }
      position = next;
    }
  }

  int RetainedCount() const {
    return static_cast<int>(
        std::count_if(periods_.begin(), periods_.end(), [](const PcmPeriod& p) { return p.repetitions > 0; }));
  }
  int64_t Produced() const {
    int64_t total = 0;
    for (const PcmPeriod& period : periods_) total += period.outputLength;
    return total;
  }
  static bool OutOfRange() {
    lastStatus = StatusOutOfRange;
    return false;
  }

  RenderSegment& segment_;
  std::vector<PcmPeriod>& periods_;
  const int count_;
  const int64_t target_;
  PeriodLayout& layout_;
  const int fitMode_;
  const int stretchMode_;
  int64_t average_ = 0;
  // The window on the layout: the anchor's place and the samples kept on either side of it.
  // PlaceWindow sets them for KeepWhatTheWindowHolds.
  int64_t h_ = 0;
  int64_t before_ = 0;
  int64_t after_ = 0;
};

}  // namespace

int FitDuration(RenderSegment& segment, int64_t targetSamples, PeriodLayout& layout) {
  DurationFit fit(segment, targetSamples, layout);
  return fit.Run();
}

}  // namespace snv
