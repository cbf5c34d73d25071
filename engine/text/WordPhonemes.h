#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/text/AnalysisSlots.h"
#include "engine/text/ParserData.h"
#include "engine/text/WordStress.h"

// The phoneme items of a word: its prefix items, then the pronunciations
// of the readings of its analysis with the boundaries between the morphs,
// syllabified, stressed and rewritten by the post-lexical substitutions.
// The buffers are kept from word to word.

namespace snv {

class WordPhonemes {
 public:
  explicit WordPhonemes(const ParserData& data) : data_(data) {}

  // The items of a word into `items` (replaced). Without readings the word
  // has no analysis: only its prefix items are stressed.
  void Build(const uint16_t* prefix, size_t prefixCount, const uint32_t* readings, size_t readingCount,
             std::vector<uint16_t>& items);

 private:
  void AppendMorphs(const uint32_t* readings, size_t count, std::vector<uint16_t>& items);
  uint16_t JunctionBoundary(uint32_t previous, uint32_t current) const;
  void AppendPronunciation(uint32_t reading, uint16_t boundary, size_t morph, std::vector<uint16_t>& items);
  void Substitute(std::vector<uint16_t>& items, size_t ownStart);

  const ParserData& data_;
  std::array<MorphStress, MaxMorphs> morphs_{};
  size_t morphCount_ = 0;
  uint16_t carried_ = 0;  // the boundary of a morph that brought no items
  std::string marked_, substituted_;
  std::vector<uint16_t> rewritten_;
};

}  // namespace snv
