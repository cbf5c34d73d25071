#pragma once

#include <vector>

#include "engine/prosody/FeatureModel.h"
#include "engine/signal/EngineModelClasses.h"
#include "tests/voice/SpeechMeasures.h"

// The microsegment entries of a feature model rendered from the voice's
// pool as MSeg2Audio renders a job: the unit of each entry cloned, given a
// pitch, the entry's duration and no gain, and rendered through the
// engine's segment renderer, one after another, mono at the units' rate.
// What a unit makes more or less than its duration, the next one makes up.

namespace german::test {

struct UnitSpeech {
  Signal signal;
  std::vector<size_t> joins;        // where each entry after the first begins
  std::vector<size_t> phoneStarts;  // where each segment's first entry begins
};

UnitSpeech RenderEntries(const snv::CMSegEnginePool& pool, const snv::FeatureModel& model, uint16_t pitch);

}  // namespace german::test
