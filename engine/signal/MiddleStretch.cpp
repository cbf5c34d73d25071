#include "engine/signal/MiddleStretch.h"

#include <algorithm>

#include "engine/framework/Status.h"

namespace snv {

namespace {

// One state for the walk of the copies; positions may run negative while the
// loop condition is tested.
class Stretch {
 public:
  Stretch(std::span<const int16_t> source, uint32_t length, CrossfadeBuffer& target)
      : source_(source), n_(static_cast<int64_t>(source.size())), f_(n_ / 2), r_(length), target_(target) {}

  int Run(int& pairCopies) {
    pairCopies = 0;
    if (n_ < 2) return Tile();
    if (!PlacePairs(pairCopies)) return 0;
    return CloseGap(pairCopies > 0);
  }

 private:
  // Copies at b and at e, stepping inwards by f, while they stay apart.
  bool PlacePairs(int& pairCopies) {
    int64_t b = 0;
    int64_t e = r_ - n_;
    while (e >= b + n_) {
      bool first = pairCopies == 0;
      if (!(first ? Copy(b) : Mix(b, source_, b, b + f_, 0, 0))) return false;
      if (!(first ? Copy(e) : Mix(e, source_, e, e, r_ - f_, r_))) return false;
      b += f_;
      e -= f_;
      r_ -= f_;
      pairCopies += 2;
    }
    b_ = b;
    return true;
  }

  // The gap [b, r) left between the pairs.
  int CloseGap(bool pairsPlaced) {
    int64_t b = b_;
    int64_t r = r_;
    int64_t gap = r - b;
    if (gap <= 0) return 1;
    int64_t mid = (b + r) / 2;
    if (gap < n_) {
      // The first gap samples fade out towards r, the last gap samples fade
      // in from b: one cross-fade of the source's two ends.
      if (!Mix(b, source_.first(gap), b, b, mid, r)) return 0;
      return Mix(b, source_.last(gap), b, mid, 0, 0);
    }
    // Two copies cross-fading over their overlap [r - n, b + n), each also
    // fading against the pair it follows. When the gap is shorter than
    // n + f those fades would run into each other: the pair fade then ends
    // where the overlap starts.
    int64_t overlapFrom = r - n_;
    int64_t overlapTo = b + n_;
    int64_t inTo = pairsPlaced ? std::min(b + f_, overlapFrom) : b;
    if (!Mix(b, source_, b, inTo, overlapFrom, overlapTo)) return 0;
    if (pairsPlaced) {
      if (!Mix(overlapFrom, source_, overlapFrom, overlapTo, std::max(r - f_, overlapTo), r)) return 0;
    } else if (!Mix(overlapFrom, source_, overlapFrom, overlapTo, 0, 0)) {
      return 0;
    }
    int64_t c = mid - f_;
    return Mix(c, source_, c, c + f_, c + f_, c + n_);
  }

  // A single sample has no halves to cross-fade: it is repeated.
  int Tile() {
    if (n_ == 0) return 1;
    for (int64_t i = 0; i < r_; ++i) {
      if (!Mix(i, source_, 0, 0, 0, 0)) return 0;
    }
    return 1;
  }

  bool Copy(int64_t at) { return Mix(at, source_, 0, 0, 0, 0); }
  int Mix(int64_t at, std::span<const int16_t> samples, int64_t inFrom, int64_t inTo, int64_t outFrom, int64_t outTo) {
    if (at < 0 || inFrom < 0 || inTo < 0 || outFrom < 0 || outTo < 0) {
      lastStatus = StatusBadArgument;
      return 0;
    }
    return target_.Mix(static_cast<uint32_t>(at), samples, static_cast<uint32_t>(inFrom), static_cast<uint32_t>(inTo),
                       static_cast<uint32_t>(outFrom), static_cast<uint32_t>(outTo));
  }

  std::span<const int16_t> source_;
  int64_t n_;
  int64_t f_;
  int64_t r_;
  int64_t b_ = 0;
  CrossfadeBuffer& target_;
};

}  // namespace

int StretchMiddle(std::span<const int16_t> source, uint32_t length, bool eightBit, CrossfadeBuffer& target,
                  int& pairCopies) {
  target.Reset(length, eightBit);
  Stretch stretch(source, length, target);
  return stretch.Run(pairCopies);
}

}  // namespace snv
