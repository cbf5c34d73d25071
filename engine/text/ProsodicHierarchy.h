#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/text/ParserCode.h"
#include "engine/text/PhrasePatterns.h"

// The prosodic hierarchy of a sentence. Level 0 has one unit per word;
// each level block of CODE groups the units of one level into the units of
// the next, by marker rules, and gives them features by the group program,
// feature rules and context rules. The first five levels with output
// positions are the word, RP, AP, IP and sentence; every word gets the
// records of the levels that move on to a new unit with it.

namespace snv {

inline constexpr size_t HierarchyRecords = 5;

// The records of one word, word level first.
struct WordRecords {
  std::array<uint32_t, HierarchyRecords> values{};
  std::array<bool, HierarchyRecords> present{};
};

class ProsodicHierarchy {
 public:
  // Level 0: `words` units of `featureCount` features each (`features`
  // holds them word after word), with the output positions of program 3.
  void Build(const ParserCode& code, const uint8_t* features, size_t words, size_t featureCount,
             const std::array<uint8_t, pars::MaxOutputPositions>& outputs);

  // The records of each word; all absent with fewer than five levels that
  // have output positions.
  const std::vector<WordRecords>& Records() const { return records_; }

  // Feature f of a unit of a level built; 0 beyond its features.
  uint8_t Feature(size_t level, size_t unit, size_t feature) const;

 private:
  struct Level {
    size_t featureCount = 0;
    std::array<uint8_t, pars::MaxOutputPositions> outputs{};
    std::vector<uint32_t> markers;
    std::vector<uint32_t> firstLower;  // the first unit of the group below
    std::vector<uint8_t> features;     // unit after unit

    void Resize(size_t units, size_t count);
    FeatureSpan Span(size_t feature, size_t first, size_t end);
  };

  void ApplyBlock(const LevelBlock& block, size_t k);
  void MarkGroups(const LevelBlock& block, Level& level);
  void MarkersToWords(size_t k);
  void BuildGroups(const LevelBlock& block, size_t k);
  void ApplyContextRules(const LevelBlock& block, size_t k);
  bool SpanFor(size_t level, size_t k, size_t group, size_t& first, size_t& end) const;
  void WriteRecords(size_t words);
  uint32_t RecordValue(const Level& level, size_t unit) const;

  std::vector<Level> levels_;
  size_t levelCount_ = 0;
  std::vector<size_t> groupStarts_;
  std::vector<uint8_t> moved_;
  std::vector<WordRecords> records_;
  PhrasePatterns patterns_;
};

}  // namespace snv
