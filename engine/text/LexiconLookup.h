#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/text/AnalysisSlots.h"
#include "engine/text/FeaturePrograms.h"
#include "engine/text/ParserData.h"

// Looking a text up in the letter tree: the morphs found along the way, the
// whole-word and compound analyses they make, and their scores and
// categories, kept in the analysis slots. Every array is fixed and reused:
// the lookup allocates nothing.

namespace snv {

class LexiconLookup {
 public:
  // The deepest path of tree nodes, over all morphs of one text.
  static constexpr size_t PathCapacity = 4096;

  explicit LexiconLookup(const ParserData& data) : data_(data) {}

  // Analyses the text (it ends at `length`, a NUL or a blank); the number of
  // analyses kept, ranked in Slots().
  size_t Analyse(const uint8_t* text, size_t length);
  const AnalysisSlots& Slots() const { return slots_; }

  // Program 3 over the readings of an analysis: the step values, one per step.
  void WordFeatures(const uint32_t* readings, size_t count, StepValues& values) const;

 private:
  struct PathEntry {
    uint32_t reading;
    uint16_t end;
    uint8_t endings;
  };
  struct MorphPart {
    uint32_t reading;  // the first reading of the morph
    uint16_t length;
  };

  void LookUp(size_t start, size_t depth);
  size_t Descend(size_t start);
  bool LettersMatch(const LexiconNode& node, size_t at) const;
  bool EndsText(size_t at) const;
  bool MayGoDeeper(size_t nextDepth) const;

  void Record(size_t morphs, size_t letters);
  void RecordWhole(uint32_t score, size_t letters);
  void RecordCompound(size_t morphs, uint32_t fragmentation, size_t letters);
  bool FirstReading(size_t morph, uint32_t place, uint32_t& index) const;
  bool NextReading(uint32_t place, uint32_t& index) const;
  bool AdvanceOdometer(size_t morphs);
  void ReadingVector(uint32_t reading, StepValues& vector) const;
  uint32_t JunctionScore(size_t morphs, uint32_t fragmentation) const;
  uint64_t Normaliser(size_t morphs) const;
  uint32_t CategoryOf(const uint32_t* readings, size_t count) const;

  const ParserData& data_;
  const uint8_t* text_ = nullptr;
  size_t length_ = 0;
  std::array<PathEntry, PathCapacity> path_{};
  size_t pathTop_ = 0;
  std::array<MorphPart, MaxMorphs> morphs_{};
  size_t recorded_ = 0;
  size_t shortest_ = 0;  // morphs of the shortest analysis; 0 while none
  AnalysisSlots slots_;
  // The reading combination being tried and each reading's feature vector.
  std::array<uint32_t, MaxMorphs> choice_{};
  std::array<StepValues, MaxMorphs> vectors_{};
  Analysis candidate_;
};

}  // namespace snv
