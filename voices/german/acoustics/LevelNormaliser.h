#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "voices/german/acoustics/HalfUnit.h"
#include "voices/german/phones/PhoneTable.h"

// Brings every phone to one level at its centre, where units from different
// carriers meet, and keeps the two halves of a carrier continuous at their
// boundary: the correction runs in dB from the left phone's at its centre
// to the right phone's at its centre. A phone's level is the median of its
// centre levels over all carriers; phones silent at their centre (closures,
// pauses) take the correction of the other phone of the pair.

namespace german {

struct LevelReport {
  std::map<uint8_t, double> referenceDb;  // per phone code
  size_t clippedSamples = 0;
};

class LevelNormaliser {
 public:
  static constexpr double SilentDb = -50;  // a centre this quiet has no level to match
  static constexpr double LimitDb = 12;    // no correction beyond this

  explicit LevelNormaliser(const PhoneTable& phones) : phones_(phones) {}

  // Units in pairs: units[2k] the first half and units[2k + 1] the second
  // half of one carrier.
  LevelReport Normalise(std::vector<HalfUnit>& units) const;

 private:
  bool Measurable(const HalfUnit& unit) const;
  const PhoneTable& phones_;
};

// Scales samples by a gain that runs linearly in dB from `fromDb` at the
// first sample to `toDb` at the last; returns the samples that clipped.
size_t ApplyGainRamp(std::vector<int16_t>& samples, double fromDb, double toDb);

}  // namespace german
