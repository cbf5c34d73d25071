#pragma once

#include <cstdint>
#include <vector>

#include "voices/german/sound/PhoneFeatures.h"

// Where the syllables of a word begin, as the lexicon marks them: every
// vowel is the nucleus of a syllable (but [6] after a vowel, which glides
// off it), and of the consonants between two
// nuclei the next syllable takes the longest run at their end that German
// allows to begin a syllable (a single consonant but [N], a stop or [f]
// before [l] or [R], [S] before [p], [t], [m], [n], [l], [v] or [R], and the
// like); the first syllable begins with the word.

namespace german {

// One flag per phone: true where a syllable begins.
std::vector<bool> SyllableStarts(const std::vector<uint8_t>& codes, const PhoneFeatures& features);

// Whether German lets a syllable begin with these consonants.
bool IsOnset(const std::vector<uint8_t>& consonants);

}  // namespace german
