/*
 * Keeps the best analysis per low category byte and ranks the filled slots through an index array,
 * so the large Analysis records are not moved by sorting.
 */
#include "engine/text/AnalysisSlots.h"

#include <algorithm>

namespace snv {

uint32_t FragmentationScore(const uint16_t* morphLengths, size_t morphs) {
  uint64_t letters = 0, squares = 0;
  for (size_t i = 0; i < morphs; ++i) {
    letters += morphLengths[i];
    squares += uint64_t{morphLengths[i]} * morphLengths[i];
  }
  if (morphs <= 1 || letters < 2) return WholeScore;
  // Morphs of 3 and 2 letters give 10000 * (13 - 5) / (5 * 4) = 4000; more even or more numerous
  // pieces score lower.
  return static_cast<uint32_t>(WholeScore * (squares - letters) / (letters * (letters - 1)));
}

void AnalysisSlots::Clear() {
  // A zero count alone marks a slot empty, so the rest may stay stale.
  for (Analysis& slot : slots_) slot.count = 0;
  count_ = 0;
}

void AnalysisSlots::OfferWhole(const Analysis& analysis) {
  Analysis& slot = slots_[analysis.category & 0xFF];
  if (slot.count == 0 || analysis.Low() > slot.Low()) slot = analysis;
}

void AnalysisSlots::OfferCompound(const Analysis& analysis) {
  Analysis& slot = slots_[analysis.category & 0xFF];
  if (slot.count == 0 || (slot.Low() < analysis.High() && slot.Low() < analysis.Low())) slot = analysis;
}

size_t AnalysisSlots::Sort() {
  count_ = 0;
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].count != 0) order_[count_++] = static_cast<uint16_t>(i);
  std::sort(order_.begin(), order_.begin() + static_cast<std::ptrdiff_t>(count_), [this](uint16_t a, uint16_t b) {
    if (RanksBefore(slots_[a], slots_[b])) return true;
    if (RanksBefore(slots_[b], slots_[a])) return false;
    // Equal scores fall back to the slot number, since std::sort does not keep the order of
    // equals.
    return a < b;
  });
  return count_;
}

}  // namespace snv
