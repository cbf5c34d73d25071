#pragma once

#include <cstddef>
#include <cstdint>

// Stress over all items of a word. A part is a stretch of items that begins
// at a word or compound-part boundary (0x800). Each morph of the analysis
// brings two feature values: where it places a primary stress (feature 2:
// 1 on the nucleus before the morph, 2 on the following morph) and what it
// does to the stressed items before it (feature 3: 1 clears their length,
// 2 their stress, 3 both, 4 makes their stress secondary, 5 secondary and
// no length).

namespace snv {

struct MorphStress {
  size_t firstItem;  // index of the morph's first item; NoItem when it has none
  uint8_t placement;
  uint8_t reduction;
};

inline constexpr size_t NoItem = static_cast<size_t>(-1);

// `morphs` in reading order; they matter only when the word has an analysis.
void AssignStress(uint16_t* items, size_t count, const MorphStress* morphs, size_t morphCount, bool hasAnalysis);

}  // namespace snv
