#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "voices/german/acoustics/EspeakSource.h"
#include "voices/german/phones/PhoneTable.h"

// The phones of an utterance with their boundaries and centres, from the
// library's phoneme events, refined where the events are known to be off:
// a closure phone (stop, affricate, glottal stop) begins at its closure,
// not at its burst; a join of a vowel and a sonorant lies where the
// spectrum changes most.

namespace german {

struct SegmentedPhone {
  const PhoneEntry* entry = nullptr;
  uint8_t code = 0;
  PhoneClass phoneClass = PhoneClass::None;
  uint32_t event = 0;       // where the library's event put it
  uint32_t start = 0;       // refined; the end is the next phone's start
  uint32_t end = 0;
  uint32_t closureEnd = 0;  // closure phones: the end of the closure (the burst)
  uint32_t centre = 0;
};

struct SegmentationRules {
  double sonorantSearchMs = 50;     // how far a vowel-sonorant join may move
  double maxClosureMs = 120;        // longest closure a stop takes from before it
  double closureAfterPauseMs = 50;  // the closure of a stop after a pause
  double quietFraction = 0.2;       // below this part of the phone before, a closure is quiet
  double shortestSilentClosureMs = 10;  // silence shorter than this is no closure
};

class UnknownPhoneme : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws UnknownPhoneme for an event the phone table lacks.
std::vector<SegmentedPhone> Segment(const Utterance& utterance, const PhoneTable& phones,
                                    const SegmentationRules& rules = {});

// The steps of Segment, in order, for the tests.
std::vector<SegmentedPhone> PhonesFromEvents(const Utterance& utterance, const PhoneTable& phones);
void MoveClosuresBack(const Utterance& utterance, std::vector<SegmentedPhone>& phones, const SegmentationRules& rules);
void RefineSonorantJoins(const Utterance& utterance, std::vector<SegmentedPhone>& phones,
                         const SegmentationRules& rules);
void PlaceCentres(std::vector<SegmentedPhone>& phones);

}  // namespace german
