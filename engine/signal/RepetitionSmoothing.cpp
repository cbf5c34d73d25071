/*
 * Evens out repetition counts in the interior periods and leaves the first and last period alone.
 * The anchor selects a period; one pass then works on the periods left of it and one on those
 * right of it. Both need periods that already have their counts, and write through SetRepetitions
 * so that output lengths stay current.
 */
#include "engine/signal/RepetitionSmoothing.h"

#include <algorithm>

#include "engine/framework/Status.h"
#include "engine/signal/SegmentPeriods.h"

namespace snv {

namespace {

class Smoothing {
 public:
  explicit Smoothing(RenderSegment& segment)
      : segment_(segment), periods_(segment.periods), count_(static_cast<int>(segment.periods.size())) {}

  int Run(uint16_t anchor, int mode) {
    if (count_ < 3) return 1;
    int64_t position = std::max<int64_t>(0, int64_t{anchor} - mode);
    // The upper bound comes last: an empty playable range gives -1, which no period holds, so the
    // run fails.
    position = std::min<int64_t>(position, int64_t{segment_.PlayableLength()} - 1);
    int j = FindPeriodContaining(segment_, position);
    if (j < 0) {
      lastStatus = StatusInternal;
      return 0;
    }
    if (j == 0) j = 1;
    if (j == count_ - 1) j = count_ - 2;
    // Neither pass rewrites its own period next to the anchor, so with mode 0 both can share j.
    SmoothLeft(mode > 0 && j > 1 ? j - 1 : j);
    SmoothRight(mode < 0 ? std::min(j + 1, count_ - 2) : j);
    return 1;
  }

 private:
  int Repetitions(int i) const { return periods_[i].repetitions; }
  void Set(int i, int repetitions) { SetRepetitions(segment_, periods_[i], repetitions); }

  // Periods 1..m: the counts below the last rise become the lowest count,
  // and the higher count is spread evenly over them.
  void SmoothLeft(int m) {
    int lo = Repetitions(1);
    int hi = lo;
    int rise = 0;
    for (int i = 1; i <= m; ++i) {
      lo = std::min(lo, Repetitions(i));
      hi = std::max(hi, Repetitions(i));
      if (i > 1 && Repetitions(i) > Repetitions(i - 1)) rise = i;
    }
    if (rise == 0) return;
    for (int i = 1; i < m; ++i) Set(i, lo);
    // Counts 1, 1, 1, 2, 2 (m 5, rise 4) become 2, 1, 1, 1, 2: the target is 5 - 1 * 4 / 1 = 1,
    // and m keeps its count. With rise == m the loop never divides.
    for (int q = m - rise; q >= 1; --q) Set(m - q * (m - 1) / (m - rise), hi);
  }

  // Periods j..t, the mirror image: the first fall from the left.
  void SmoothRight(int j) {
    int t = count_ - 2;
    if (t < j) return;
    int lo = Repetitions(t);
    int hi = lo;
    int fall = -1;
    for (int i = t; i >= j; --i) {
      lo = std::min(lo, Repetitions(i));
      hi = std::max(hi, Repetitions(i));
      if (i < t && Repetitions(i) > Repetitions(i + 1)) fall = i;
    }
    if (fall < 0) return;
    for (int i = j + 1; i <= t; ++i) Set(i, lo);
    if (j < fall) {
      for (int q = fall - j; q >= 1; --q) Set(j + q * (t - j) / (fall - j), hi);
    }
  }

  RenderSegment& segment_;
  std::vector<PcmPeriod>& periods_;
  const int count_;
};

}  // namespace

int SmoothRepetitions(RenderSegment& segment, uint16_t anchor, int mode) {
  Smoothing smoothing(segment);
  return smoothing.Run(anchor, mode);
}

}  // namespace snv
