#pragma once

#include <vector>

#include "engine/prosody/DurationModel.h"
#include "engine/prosody/SegmentRecord.h"

// The questions a duration tree of the voice may ask, as tree nodes without
// answers: for the phone and the two phones on either side, every feature
// of the feature model's segment record (flags: set or not; counts and
// places: at most a value) and every feature of the phone table (the
// phone's articulatory features, PhoneFeatures).

namespace german {

inline constexpr int NearestOffset = -2;
inline constexpr int FarthestOffset = 2;

// A question about a field of the segment record `offset` phones away.
snv::DurationNode SegmentQuestion(snv::FeatureField field, int offset, int kind, int constant);
// Whether the phone `offset` phones away has the class flag bit `bit`.
snv::DurationNode PhoneQuestion(int bit, int offset);

std::vector<snv::DurationNode> CandidateQuestions();

}  // namespace german
