#include "engine/text/WordStress.h"

#include "engine/framework/Phonemes.h"

namespace snv {

namespace {

using namespace phoneme_item;

constexpr uint8_t StressBefore = 1;
constexpr uint8_t StressFollowing = 2;

struct Part {
  size_t begin;
  size_t end;
};

uint16_t StressOf(uint16_t item) { return item & StressMask; }
void SetStress(uint16_t& item, uint16_t stress) { item = static_cast<uint16_t>((item & ~StressMask) | stress); }
bool IsNucleus(uint16_t item) { return (item & Nucleus) != 0; }

// The part that begins at or after `from`: [begin, end).
bool NextPart(const uint16_t* items, size_t count, size_t from, Part& part) {
  size_t begin = from;
  while (begin < count && (items[begin] & BoundaryMask) != BoundaryWord) ++begin;
  if (begin >= count) return false;
  size_t end = begin + 1;
  while (end < count && (items[end] & BoundaryMask) != BoundaryWord) ++end;
  part = {begin, end};
  return true;
}

bool Carries(const uint16_t* items, size_t begin, size_t end, uint16_t stress) {
  for (size_t i = begin; i < end; ++i)
    if (StressOf(items[i]) == stress) return true;
  return false;
}

bool CarriesAny(const uint16_t* items, size_t begin, size_t end) {
  for (size_t i = begin; i < end; ++i)
    if (StressOf(items[i]) != 0) return true;
  return false;
}

// Step 1: a part whose items after its first have secondary but no primary
// stress gets its first such secondary stress made primary.
void PromoteSecondary(uint16_t* items, const Part& part) {
  if (Carries(items, part.begin + 1, part.end, StressPrimary) || !Carries(items, part.begin + 1, part.end, StressSecondary))
    return;
  for (size_t i = part.begin + 1; i < part.end; ++i)
    if (StressOf(items[i]) == StressSecondary) {
      SetStress(items[i], StressPrimary);
      return;
    }
}

size_t NucleusBefore(const uint16_t* items, const Part& part, size_t item) {
  for (size_t i = item; i-- > part.begin;)
    if (IsNucleus(items[i])) return i;
  return NoItem;
}

size_t NucleusFrom(const uint16_t* items, const Part& part, size_t item) {
  for (size_t i = item; i < part.end; ++i)
    if (IsNucleus(items[i])) return i;
  return NoItem;
}

// The first item of the morph after morph m, or NoItem.
size_t FollowingMorphStart(const MorphStress* morphs, size_t morphCount, size_t m) {
  for (size_t next = m + 1; next < morphCount; ++next)
    if (morphs[next].firstItem != NoItem) return morphs[next].firstItem;
  return NoItem;
}

bool InPart(const Part& part, size_t item) { return item != NoItem && item >= part.begin && item < part.end; }

// Step 2: in a part without primary stress after its first item, each morph
// places the primary stress its feature 2 asks for.
void PlaceByMorphs(uint16_t* items, const Part& part, const MorphStress* morphs, size_t morphCount) {
  if (Carries(items, part.begin + 1, part.end, StressPrimary)) return;
  for (size_t m = 0; m < morphCount; ++m) {
    if (!InPart(part, morphs[m].firstItem)) continue;
    size_t target = NoItem;
    if (morphs[m].placement == StressBefore) {
      target = NucleusBefore(items, part, morphs[m].firstItem);
    } else if (morphs[m].placement == StressFollowing) {
      const size_t following = FollowingMorphStart(morphs, morphCount, m);
      if (InPart(part, following)) target = NucleusFrom(items, part, following);
    }
    if (target != NoItem) SetStress(items[target], StressPrimary);
  }
}

// Step 3: a part without any stress gets it on its first nucleus.
void StressFirstNucleus(uint16_t* items, const Part& part) {
  if (CarriesAny(items, part.begin, part.end)) return;
  const size_t nucleus = NucleusFrom(items, part, part.begin);
  if (nucleus != NoItem) SetStress(items[nucleus], StressPrimary);
}

void Reduce(uint16_t& item, uint8_t reduction) {
  constexpr uint8_t ClearLength = 1, ClearStress = 2, ClearBoth = 3, Secondary = 4, SecondaryShort = 5;
  if (reduction == ClearLength || reduction == ClearBoth || reduction == SecondaryShort)
    item &= static_cast<uint16_t>(~LengthMask);
  if (reduction == ClearStress || reduction == ClearBoth) SetStress(item, 0);
  if (reduction == Secondary || reduction == SecondaryShort) SetStress(item, StressSecondary);
}

// Step 4: a stressed morph reduces the stressed items before it in its part
// as its feature 3 says.
void ReduceBeforeStressedMorphs(uint16_t* items, const Part& part, const MorphStress* morphs, size_t morphCount,
                                size_t count) {
  for (size_t m = 0; m < morphCount; ++m) {
    const size_t first = morphs[m].firstItem;
    if (!InPart(part, first) || morphs[m].reduction == 0) continue;
    size_t end = FollowingMorphStart(morphs, morphCount, m);
    if (end == NoItem || end > count) end = count;
    if (!Carries(items, first, end, StressPrimary) && !Carries(items, first, end, StressSecondary)) continue;
    for (size_t i = part.begin; i < first; ++i)
      if (StressOf(items[i]) != 0) Reduce(items[i], morphs[m].reduction);
  }
}

// Last: one primary stress per word, in its first part.
void SecondaryInLaterParts(uint16_t* items, size_t count) {
  Part part;
  if (!NextPart(items, count, 0, part)) return;
  for (size_t i = part.end; i < count; ++i)
    if (StressOf(items[i]) == StressPrimary) SetStress(items[i], StressSecondary);
}

}  // namespace

void AssignStress(uint16_t* items, size_t count, const MorphStress* morphs, size_t morphCount, bool hasAnalysis) {
  Part part;
  for (size_t from = 0; NextPart(items, count, from, part); from = part.end) {
    PromoteSecondary(items, part);
    if (!hasAnalysis) continue;
    PlaceByMorphs(items, part, morphs, morphCount);
    StressFirstNucleus(items, part);
    ReduceBeforeStressedMorphs(items, part, morphs, morphCount, count);
  }
  SecondaryInLaterParts(items, count);
}

}  // namespace snv
