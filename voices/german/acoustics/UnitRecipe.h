#pragma once

#include <string>
#include <vector>

#include "voices/german/acoustics/EspeakSource.h"
#include "voices/german/acoustics/HalfUnit.h"
#include "voices/german/acoustics/LevelNormaliser.h"
#include "voices/german/acoustics/PairInventory.h"

// The units of all pairs, in the order of the pair list: a carrier per
// pair, spoken, segmented, cut into its two halves; then the levels
// normalised over all of them.

namespace german {

struct UnitBuild {
  std::vector<HalfUnit> units;       // two per pair that was cut, first half first
  std::vector<PhonePair> missing;    // pairs whose carrier did not give the pair
  LevelReport levels;
};

UnitBuild BuildUnits(EspeakSource& source, const PhoneTable& phones, const std::vector<PhonePair>& pairs);

// Writes the units and "units.list" (one line per unit: name, class,
// kind, SAMPA of both phones) into `folder`, through a temporary folder
// that replaces it at the end.
void WriteUnitFolder(const std::string& folder, const UnitBuild& build);

}  // namespace german
