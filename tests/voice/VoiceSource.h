#pragma once

#include <string>
#include <vector>

#include "voices/german/acoustics/EspeakSource.h"
#include "voices/german/acoustics/HalfUnit.h"
#include "voices/german/phones/PhoneTable.h"

// What the voice suites share: the phone table, one eSpeak NG source per
// test process, and the units the build cut.

namespace german::test {

const PhoneTable& Phones();
EspeakSource& Source();

// The build's units, as listed in its units.list.
struct BuiltUnits {
  std::vector<HalfUnit> units;
};
const BuiltUnits& Built();

// Every n-th word of the word list, from the first.
std::vector<std::string> SampleWords(size_t every);

}  // namespace german::test
