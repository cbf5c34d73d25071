#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/text/ParserSounds.h"

// Syllables of a word's items: nuclei by sonority, then a syllable start
// between each two nuclei, from the boundaries the morphs brought or from
// the permitted onsets.

namespace snv {

// Gives the item a syllable start (0x400) unless it already starts a
// syllable or a word part; a soft junction (0xC00) becomes one.
void MakeSyllableStart(uint16_t& item);

// Marks the nuclei (bit 15) and the syllable starts of the items, and
// removes the soft junctions between the first and the last nucleus.
void Syllabify(const ParserSounds& sounds, uint16_t* items, size_t count);

}  // namespace snv
