/*
 * Cuts a segment's playable range into adjoining periods at its pitch marks, checks existing
 * periods against that range, and finds or updates single ones. Positions count samples from the
 * segment's start. Repetition counts should change through SetRepetitions, since the output length
 * depends on them.
 */
#include "engine/signal/SegmentPeriods.h"

#include <algorithm>

namespace snv {

void BuildPeriods(RenderSegment& segment) {
  uint32_t length = segment.PlayableLength();
  size_t count = segment.marks.size() + 1;
  segment.periods.assign(count, PcmPeriod{});
  uint32_t from = 0;
  for (size_t i = 0; i < count; ++i) {
    // With a length of 1000, marks 300, 200 and 1200 give the periods 0-300, 300-300, 300-1000 and
    // 1000-1000.
    uint32_t to = i + 1 < count ? std::clamp<uint32_t>(segment.marks[i], from, length) : length;
    bool isEdge = i == 0 || i + 1 == count;
    // The length cannot exceed the segment's 16-bit end, so these casts lose nothing.
    SetUpPeriod(segment.periods[i], static_cast<uint16_t>(from), static_cast<uint16_t>(to), isEdge, segment.splitA,
                segment.splitB, segment.roughness);
    from = to;
  }
}

bool PeriodsFit(const RenderSegment& segment) {
  uint32_t length = segment.PlayableLength();
  if (segment.periods.size() != segment.marks.size() + 1) return false;
  return std::all_of(segment.periods.begin(), segment.periods.end(), [length](const PcmPeriod& period) {
    return period.start <= period.end && period.end <= length && period.trimStart >= period.start &&
           period.trimEnd <= period.end && period.trimStart <= period.trimEnd;
  });
}

int FindPeriodContaining(const RenderSegment& segment, int64_t position) {
  for (size_t i = 0; i < segment.periods.size(); ++i) {
    const PcmPeriod& period = segment.periods[i];
    if (period.start <= position && position < period.end) return static_cast<int>(i);
  }
  return -1;
}

int64_t OffsetAnchor(const RenderSegment& segment, uint16_t anchor, int offset) {
  int64_t position = offset > 0 && anchor == 0 ? 0 : int64_t{anchor} - offset;
  // The bound at 0 is applied after this one, so an empty playable range yields 0 rather than -1.
  position = std::min<int64_t>(position, int64_t{segment.PlayableLength()} - 1);
  return std::max<int64_t>(position, 0);
}

void RecomputeOutputLength(const RenderSegment& segment, PcmPeriod& period) {
  period.outputLength = OutputLength(period, segment.KeepsPitch(), segment.rate);
}

void SetRepetitions(const RenderSegment& segment, PcmPeriod& period, int repetitions) {
  period.repetitions = static_cast<uint16_t>(std::clamp(repetitions, 0, 0xFFFF));
  RecomputeOutputLength(segment, period);
}

}  // namespace snv
