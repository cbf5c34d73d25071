#pragma once

#include <string>
#include <vector>

#include "engine/framework/Uuid.h"
#include "engine/prosody/MSegPool.h"
#include "engine/prosody/ModelPtr.h"
#include "engine/signal/PcmPool.h"
#include "voices/german/acoustics/HalfUnit.h"
#include "voices/german/phones/PhoneTable.h"
#include "voices/german/sound/PhoneFeatures.h"

// The voice's unit pool, made from the recipe's half-diphone units:
//   - one unit per recorded half, with its samples, marks and rendering hints;
//   - index tables of classes 0 and 1 over every pair of the phone set, each
//     cell the recorded half or, for a pair the source never said, the
//     nearest recorded one (NearestHalves), so that no pair is silent;
//   - one rule unit per pair of half shares: every pair puts the outgoing
//     half on its left phone and the incoming half on its right phone, each
//     with the share of its phone's class (HalfShares).

namespace german {

struct PoolSettings {
  snv::Uuid uuid;
  std::string name;
  snv::VoiceDefaults defaults;
};

// Throws std::runtime_error when a phone of the table has no features, a
// unit does not fit the engine's segments, or a half class has no units.
snv::ModelPtr<snv::CpcmMSegPool> BuildPool(const std::vector<HalfUnit>& units, const PhoneTable& phones,
                                           const PhoneFeatures& features, const PoolSettings& settings);

// The rule word that adds the half of a class of the pair (left, right) to
// the pair's left (class 0) or right (class 1) phone with a weight.
snv::RuleWord UseHalfRule(int unitClass, int weightPercent);

}  // namespace german
