#pragma once

#include <string>
#include <vector>

// snvfont lookup: what a font's parser data makes of words, for font
// authors checking a lexicon: each word's analyses (morphs, readings,
// scores, categories), the one chosen, its records and its phonemes.

namespace snvfont {

int RunLookup(const std::vector<std::string>& args);

}  // namespace snvfont
