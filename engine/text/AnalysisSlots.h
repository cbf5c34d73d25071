#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The analyses of one word: at most one per low byte of the category, each
// the best found of that category. An analysis is a list of readings (DATA
// indices, one per morph) with a score word and a category. The score word's
// high half is the fragmentation score; its low half is the same for a word
// of one morph and the junction score for a compound.

namespace snv {

inline constexpr size_t MaxMorphs = 63;
inline constexpr size_t SlotCount = 256;
inline constexpr uint32_t WholeScore = 10000;

struct Analysis {
  uint32_t score = 0;
  uint32_t category = 0;
  uint16_t length = 0;  // letters analysed
  uint8_t count = 0;    // readings; 0: the slot is empty
  std::array<uint32_t, MaxMorphs> readings{};
  std::array<uint16_t, MaxMorphs> morphLengths{};

  uint16_t Low() const { return static_cast<uint16_t>(score & 0xFFFF); }
  uint16_t High() const { return static_cast<uint16_t>(score >> 16); }
};

// Whether a ranks before b: the larger low half, then the larger score word.
inline bool RanksBefore(const Analysis& a, const Analysis& b) {
  if (a.Low() != b.Low()) return a.Low() > b.Low();
  return a.score > b.score;
}

// 10000 x (sum of squared morph lengths - L) / (L x (L - 1)) for L letters;
// 10000 for one morph and for L < 2.
uint32_t FragmentationScore(const uint16_t* morphLengths, size_t morphs);

class AnalysisSlots {
 public:
  void Clear();
  // A word of one morph: stored when the slot is empty or the score beats
  // the slot's low half.
  void OfferWhole(const Analysis& analysis);
  // A compound: stored when the slot is empty, or its low half is below both
  // the fragmentation and the junction score.
  void OfferCompound(const Analysis& analysis);

  // The stored analyses, best first; valid until the next change.
  size_t Sort();
  const Analysis& Ranked(size_t index) const { return slots_[order_[index]]; }
  size_t Count() const { return count_; }

 private:
  std::array<Analysis, SlotCount> slots_{};
  std::array<uint16_t, SlotCount> order_{};
  size_t count_ = 0;
};

}  // namespace snv
