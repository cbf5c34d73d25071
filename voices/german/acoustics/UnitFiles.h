#pragma once

#include <string>
#include <vector>

#include "voices/german/acoustics/HalfUnit.h"

// The units as the recipe leaves them in the build tree: per unit a WAV
// file and a small text list beside it, and an index of all units.
//   <name>.wav   the samples, mono 16-bit
//   <name>.unit  "key value" lines:
//     phones a t          left and right phone, SAMPA
//     class 0             0 first half (the left phone's), 1 second half
//     kind 0              0 voiced with marks, 1 unvoiced
//     rate 22050
//     samples 1234
//     marks 1 117 233     period starts relative to the first sample
//     split 72 84         splitA, splitB (percent of a period)
//     anchors 1233 350    fitAnchor, stretchAnchor (samples)
//     flags 0x0010        fitting mode, stretching mode
//     gain 1.5 0.8        level correction at the start and the end, dB
//     level -18.2         level at the phone centre after correction, dBFS
//     carrier [[...]]     the phoneme input it was cut from
// The name is the class and the two phone codes in hexadecimal: 0-61-74.

namespace german {

std::string UnitName(const HalfUnit& unit);
std::string UnitListText(const HalfUnit& unit);

// Writes <folder>/<name>.wav and .unit; throws std::runtime_error.
void WriteUnit(const std::string& folder, const HalfUnit& unit);

// Reads a unit back from its two files; throws std::runtime_error naming
// the file and the fault.
HalfUnit ReadUnit(const std::string& folder, const std::string& name);
HalfUnit ParseUnitList(const std::string& text, const std::string& origin);

}  // namespace german
