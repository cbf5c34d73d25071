#pragma once

#include <map>
#include <vector>

#include "voices/german/acoustics/HalfUnit.h"
#include "voices/german/phones/PhoneTable.h"

// How a phone's duration is shared between its two halves: the half that
// comes in from the phone before (class 1) and the half that goes out to
// the phone after (class 0). Per phone class, in proportion to the typical
// natural lengths of the recorded halves, so that rendering stretches or
// shortens both alike: a stop keeps its closure and its burst in their
// proportion, a vowel its two transitions.

namespace german {

struct HalfShares {
  static constexpr int Step = 5;  // rule weights go in steps of 5 percent
  int in = 50;                    // percent of the duration for the incoming half
  int out = 50;                   // for the outgoing half; in + out = 100
};

// The shares of every class that has recorded halves of both kinds; each
// share at least 10 %.
std::map<PhoneClass, HalfShares> SharesByClass(const std::vector<HalfUnit>& units, const PhoneTable& phones);

}  // namespace german
