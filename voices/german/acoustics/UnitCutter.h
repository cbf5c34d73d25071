#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "voices/german/acoustics/EspeakSource.h"
#include "voices/german/acoustics/HalfUnit.h"
#include "voices/german/acoustics/Segmentation.h"

// Cuts the two half-diphone units of a phone pair from its carrier: the
// left half from the left phone's centre to the boundary, the right half
// from the boundary to the right phone's centre. Cuts in voiced speech lie
// on period starts, elsewhere on upward zero crossings.

namespace german {

struct CutPoint {
  uint32_t at = 0;
  bool onPeriod = false;  // at a period start (or where voicing ends)
};

// The cut nearest `position` within [lowest, highest].
CutPoint PlaceCut(const Utterance& utterance, uint32_t position, uint32_t lowest, uint32_t highest);

// The samples [from.at, to.at) as a unit. A cut on a period start takes one
// sample more on its side, so that the edge periods of the unit are a
// single sample and every whole period is an interior one; neighbouring
// units thus share two samples at a join.
HalfUnit CutUnit(const Utterance& utterance, CutPoint from, CutPoint to, uint16_t unitClass);

// Kind, marks, split points and anchors of a unit whose samples, class and
// candidate marks are set (step of CutUnit, for the tests).
void DecideRendering(HalfUnit& unit, double periodSamples, double voicedFraction);

struct PairUnits {
  HalfUnit first;   // class 0
  HalfUnit second;  // class 1
};

// The two halves of the pair whose left phone is phones[leftIndex].
PairUnits CutPair(const Utterance& utterance, const std::vector<SegmentedPhone>& phones, size_t leftIndex);

// Where the pair of a carrier lies in the segmented phones: the index of
// its left phone, or none when the library said other phones. Where it
// said other phones for the pair alone (as it says "r" before a vowel),
// what it said stands for the pair.
std::optional<size_t> FindPair(const std::vector<SegmentedPhone>& phones, const std::vector<uint8_t>& expected,
                               size_t left);

}  // namespace german
